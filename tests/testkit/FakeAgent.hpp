/*
 * Test doubles for the agent's ports. The loop keeps a clock that moves only in advance(), and
 * runs posted work and due timers on the caller's thread, in the order their times come; each
 * timer lives in the loop's table until its handle is destroyed or, if one-shot, it fires. The
 * background keeps jobs until runNext pops the oldest. The status view and windows only store what
 * they are asked in public fields for a test to check.
 */
#pragma once

#include "agent/AgentLoop.hpp"
#include "agent/AgentWindows.hpp"
#include "agent/StatusItem.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The agent's ports as tests drive them: a main loop on the test's own time, a background that
// runs its jobs when told, a status item and windows that record what they are asked.
namespace veltrane::testing {

// The clock starts at zero and never moves on its own.
class FakeAgentLoop final : public agent::AgentLoop {
public:
    void post(std::function<void()> work) override {
        // Locked because work may be posted from other threads; runPosted takes the list out under
        // the same lock.
        const std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }

    std::unique_ptr<agent::Timer> startTimer(std::chrono::milliseconds interval, bool repeats,
                                             std::function<void()> tick) override {
        // Ids come from a counter, so each is new; a timer started at 100 ms with interval 30 is
        // first due at 130.
        const auto id = nextId_++;
        timers_[id] = {now_ + interval, interval, repeats, std::move(tick)};
        return std::make_unique<Handle>(*this, id);
    }

    // Moves time on by `by`: the posted work runs first, then each timer as its time comes, with
    // what it posts right after it.
    void advance(std::chrono::milliseconds by = {}) {
        const auto end = now_ + by;
        runPosted();
        for (;;) {
            // Of timers due at the same time, the first in the map wins, that is the one started
            // first, since ids grow.
            auto next = std::ranges::min_element(
                timers_, {}, [](const auto& entry) { return entry.second.due; });
            // A timer due exactly at `end` still runs.
            if (next == timers_.end() || next->second.due > end) {
                break;
            }
            now_ = next->second.due;
            // The tick is copied first because erase destroys the entry, and the tick itself may
            // destroy its handle.
            auto tick = next->second.tick;
            if (next->second.repeats) {
                // A repeating timer is moved on before its tick runs, so a tick that drops its
                // handle removes the rescheduled entry. From 100 ms, advance(100) with interval 30
                // ticks at 130, 160 and 190, then stops at 200.
                next->second.due += next->second.interval;
            } else {
                timers_.erase(next);
            }
            tick();
            runPosted();
        }
        // Time reaches `end` even when no timer was due.
        now_ = end;
    }

    std::chrono::milliseconds now() const { return now_; }
    // The intervals of the timers that run, shortest first.
    std::vector<std::chrono::milliseconds> timerIntervals() const {
        std::vector<std::chrono::milliseconds> intervals;
        for (const auto& [id, timer] : timers_) {
            intervals.push_back(timer.interval);
        }
        std::ranges::sort(intervals);
        return intervals;
    }

private:
    struct Entry {
        std::chrono::milliseconds due{};
        std::chrono::milliseconds interval{};
        bool repeats = false;
        std::function<void()> tick;
    };
    class Handle final : public agent::Timer {
    public:
        Handle(FakeAgentLoop& loop, int id) : loop_(loop), id_(id) {}
        // Erasing removes the timer whether or not it is still there; the handle holds a
        // reference, so it must not outlive its loop.
        ~Handle() override { loop_.timers_.erase(id_); }

    private:
        FakeAgentLoop& loop_;
        int id_;
    };

    // Repeats until nothing is left, because work may post more. The list is swapped out under the
    // lock so that running work can post without waiting on mutex_.
    void runPosted() {
        for (;;) {
            std::vector<std::function<void()>> work;
            {
                const std::lock_guard lock(mutex_);
                work.swap(posted_);
            }
            if (work.empty()) {
                return;
            }
            for (auto& each : work) {
                each();
            }
        }
    }

    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    std::map<int, Entry> timers_;
    int nextId_ = 0;
    std::chrono::milliseconds now_{};
};

class FakeBackground final : public agent::BackgroundRunner {
public:
    void run(std::function<void()> job) override { jobs.push_back(std::move(job)); }
    bool busy() const override { return !jobs.empty(); }
    // Runs the oldest job kept.
    void runNext() {
        // Needs at least one job kept. The job is taken out before it runs, so a job that queues
        // another puts it behind the rest.
        auto job = std::move(jobs.front());
        jobs.erase(jobs.begin());
        job();
    }
    std::vector<std::function<void()>> jobs;
};

class FakeStatusView final : public agent::StatusItemView {
public:
    // The same answer for every symbol name.
    bool hasSymbol(std::string_view) const override { return hasSymbols; }
    void showButton(const agent::StatusButtonState& button) override { buttons.push_back(button); }
    void attachMenu(const std::vector<agent::MenuItem>& items) override { menu = items; }
    // Nullopt tells "no menu attached" from an attached empty menu.
    void detachMenu() override { menu.reset(); }

    bool hasSymbols = true;
    std::vector<agent::StatusButtonState> buttons;
    std::optional<std::vector<agent::MenuItem>> menu;
};

class FakeWindows final : public agent::AgentWindows {
public:
    void showTermsOfService() override { shown.emplace_back("terms"); }
    void showTermsOfServiceAfterSelfUpdateResult() override {
        shown.emplace_back("terms after update result");
    }
    void showAbout() override { shown.emplace_back("about"); }
    void presentSettings(const settings::LoadedSettings&) override {
        shown.emplace_back("settings");
    }
    void showSelfUpdateProgress() override { shown.emplace_back("update progress"); }
    void showSelfUpdateResult(const engine::SelfUpdateResult&, agent::CheckStart start) override {
        // Any start other than asked is recorded as unasked.
        shown.emplace_back(start == agent::CheckStart::asked ? "update result"
                                                             : "unasked update result");
    }
    void quit() override { shown.emplace_back("quit"); }

    std::vector<std::string> shown;
};

} // namespace veltrane::testing
