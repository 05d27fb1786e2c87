#include "agent/RunScheduler.hpp"

#include "agent/DailyRunRule.hpp"
#include "agent/EngineDispatch.hpp"
#include "settings/ResourcePaths.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

namespace veltrane::agent {
namespace {

constexpr std::string_view matchesSkip = "' matches skipmacOSVersion '";

} // namespace

RunScheduler::RunScheduler(const platform::Platform& mac, RunHooks hooks,
                           std::ostream& standardOutput)
    : mac_(mac), hooks_(std::move(hooks)), standardOutput_(standardOutput), state_(mac_) {}

std::optional<settings::LoadedSettings> RunScheduler::load(std::string_view failureLine) const {
    auto loaded = settings::AppSettingsLoader(mac_).load();
    if (!loaded) {
        mac_.log.write(failureLine);
    }
    return loaded;
}

bool RunScheduler::heldBack(const HoldBackLines& lines) const {
    if (state_.areScheduledRunsSuppressed()) {
        if (lines.suppressed) {
            mac_.log.write(*lines.suppressed);
        }
        return true;
    }
    if (const auto skip = state_.matchingSkip()) {
        mac_.log.write(std::string(lines.skippedPrefix) + skip->updateVersion +
                       std::string(matchesSkip) + skip->skipVersion + "'");
        return true;
    }
    return false;
}

void RunScheduler::runScheduledIfDue(bool isLaunch) {
    auto loaded = load("❌ Settings plist not found; aborting scheduled run.");
    if (!loaded) {
        return;
    }
    const auto runTime = settings::parseDailyRunTime(loaded->settings.Main_Settings);
    loadedSettings_ = std::move(loaded);
    if (heldBack({"⏸️  Skipping scheduled run — scheduled runs are suppressed",
                  "⏭️  Skipping scheduled run — updateVersion '"}) ||
        !runTime) {
        return;
    }
    const auto due = dailyRunDue(std::chrono::floor<std::chrono::milliseconds>(mac_.clock.now()),
                                 *runTime, state_.readLastScheduledRun(), mac_.machine.timeZone());
    if (!due) {
        mac_.log.write("❌ Skipping scheduled run — " + due.error().message);
        return;
    }
    const auto& reason = *due;
    if (!reason) {
        return;
    }
    if (*running_) {
        // No anchor is written, so the next tick tries again.
        mac_.log.write(
            "⏳ An update check is already running — the scheduled check waits for it to end");
        return;
    }
    mac_.log.write(*reason);
    if (isLaunch) {
        scheduledRunFiredOnLaunch_ = true;
    }
    runEngine(true);
}

bool RunScheduler::writeLastScheduledRun(bool anchorToScheduledTime) const {
    return state_.writeLastScheduledRun(
        anchorToScheduledTime && loadedSettings_
            ? settings::parseDailyRunTime(loadedSettings_->settings.Main_Settings)
            : std::nullopt);
}

void RunScheduler::runEngine(bool scheduled) {
    auto loaded = load("❌ Settings plist not found; aborting run.");
    if (!loaded) {
        return;
    }
    const bool anchored = writeLastScheduledRun(scheduled);
    loadedSettings_ = std::move(loaded);
    // The store has logged why the anchor is missing. A scheduled check without it would start
    // again at every tick of the daily rule; the menu's check is asked for, so it runs.
    if (scheduled && !anchored) {
        mac_.log.write("❌ Skipping scheduled run — LastScheduledRun could not be written");
        return;
    }
    startRun(loadedSettings_->settings, !scheduled);
}

void RunScheduler::runNow() {
    if (held_) {
        pend(Pending::menuCheck);
        return;
    }
    runEngine(false);
}

void RunScheduler::launchRunOnce() {
    if (scheduledRunFiredOnLaunch_) {
        mac_.log.write(
            "⏭️  Skipping launch runOnce — scheduled run already fired on this launch");
        return;
    }
    if (heldBack({"⏸️  Skipping launch runOnce — scheduled runs are suppressed",
                  "⏭️  Skipping launch runOnce — updateVersion '"})) {
        return;
    }
    loadAndStart("❌ Failed to load settings for launch runOnce", false);
}

void RunScheduler::handleRunOnceAfterSettingsSave() {
    mac_.log.write("🔁 Enrollment Grace Period toggled — triggering runOnce after settings save");
    if (held_) {
        pend(Pending::postSaveRun);
        return;
    }
    startPostSaveRun();
}

void RunScheduler::startPostSaveRun() {
    if (heldBack({std::nullopt, "⏭️  runOnce skipped — updateVersion '"})) {
        return;
    }
    loadAndStart("❌ Failed to load settings for post-save runOnce", true);
}

void RunScheduler::loadAndStart(std::string_view failureLine, bool pendsWhileRunning) {
    auto loaded = load(failureLine);
    if (!loaded) {
        return;
    }
    loadedSettings_ = std::move(loaded);
    startRun(loadedSettings_->settings, pendsWhileRunning);
}

void RunScheduler::startRun(const settings::AppSettings& settings, bool pendsWhileRunning) {
    if (running_->exchange(true)) {
        if (pendsWhileRunning) {
            pending_ = std::max(pending_, Pending::check);
            mac_.log.write(
                "⏳ An update check is already running — another one follows when it ends");
        } else {
            mac_.log.write("⏳ An update check is already running — not starting another");
        }
        return;
    }
    // The job owns what it needs, so that it does not depend on the scheduler's lifetime. The
    // flag is cleared however the run ends.
    auto job = [dispatch = EngineDispatch(mac_, standardOutput_, hooks_.stopSpinner), settings,
                running = running_] {
        struct Ending {
            std::atomic<bool>& running;
            ~Ending() { running.store(false); }
        } ending{*running};
        dispatch.performRun(settings);
    };
    auto ended = [this, alive = std::weak_ptr<int>(lifetime_)] {
        if (alive.lock()) {
            startPending();
        }
    };
    hooks_.startSpinner([offMainThread = hooks_.offMainThread, job = std::move(job), ended] {
        // What the check threw is logged; the scheduler goes on as after any other end.
        offMainThread.run(job, ended, [ended](const Error&) { ended(); });
    });
}

void RunScheduler::hold(bool held) {
    held_ = held;
    startPending();
}

void RunScheduler::end() {
    if (*running_) {
        mac_.log.write("⏹️  The agent ends — the running update check ends with it");
    }
    if (std::exchange(pending_, Pending::none) != Pending::none) {
        mac_.log.write("⏹️  The agent ends — the pending update check is dropped; the next "
                       "agent's launch-time check takes its place");
    }
}

void RunScheduler::pend(Pending request) {
    pending_ = std::max(pending_, request);
    mac_.log.write("⏸️  Scheduled work is held — the update check starts once it goes on");
}

void RunScheduler::startPending() {
    if (held_ || *running_ || pending_ == Pending::none) {
        return;
    }
    switch (std::exchange(pending_, Pending::none)) {
    case Pending::postSaveRun:
        startPostSaveRun();
        return;
    case Pending::menuCheck:
        runEngine(false);
        return;
    case Pending::check:
        loadAndStart("❌ Failed to load settings for the pending update check", true);
        return;
    case Pending::none:
        return;
    }
}

} // namespace veltrane::agent
