#pragma once

#include "agent/OffMainThread.hpp"
#include "agent/ScheduleState.hpp"
#include "platform/Platform.hpp"
#include "platform/PlatformFwd.hpp"
#include "settings/SettingsLoader.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string_view>

namespace veltrane::agent {

// What the agent's window side lends the scheduler. startSpinner calls its argument once the
// spinner turns; stopSpinner may be called from any thread and moves its work to the main thread
// itself; the checks run off the main thread.
struct RunHooks {
    std::function<void(std::function<void()>)> startSpinner;
    std::function<void()> stopSpinner;
    OffMainThread offMainThread;
};

// The agent's four starters of an update check (the daily rule, the launch-time run, the run
// after a settings save and the menu's check), each with its own hold-backs. One per agent, used
// on the main thread only; the checks themselves run off the main thread, one at a time; one that
// fails unexpectedly ends like any other.
// An automatic starter that finds a check running starts none (the daily rule then tries again at
// its next tick, as its anchor stays); the menu's check and the post-save run become one pending
// check, started when the running one ends. While the agent's scheduled work is held, they become
// that pending check too, whether a check runs or not, and it starts once the hold is let go; the
// menu's check then anchors the schedule as it starts, as it does when asked for unheld.
class RunScheduler {
public:
    RunScheduler(const platform::Platform& mac, RunHooks hooks, std::ostream& standardOutput);

    // The daily rule; isLaunch: tested at the launch's settings load.
    void runScheduledIfDue(bool isLaunch);
    // A check now; a scheduled one anchors the schedule at today's run time, a manual one at now.
    void runEngine(bool scheduled);
    // The menu's check: no hold-backs.
    void runNow();
    void launchRunOnce();
    void handleRunOnceAfterSettingsSave();
    // While held, no check starts: what is asked for is kept as the one pending check, and
    // letting go starts it. The post-save run's hold-backs are tested when it starts, so that the
    // hold reads and writes no state.
    void hold(bool held);
    // The agent ends with its children: the check that runs is told to end with it, and the one
    // pending is dropped, for the next agent's launch-time check to take their place.
    void end();

    // Anchors the schedule at today's run time of the loaded settings when asked and there is
    // one, else at now. Whether the anchor was written.
    [[nodiscard]] bool writeLastScheduledRun(bool anchorToScheduledTime) const;
    const ScheduleState& state() const { return state_; }

    // The settings of the last successful load, by a starter or by the agent's own load.
    const std::optional<settings::LoadedSettings>& loadedSettings() const {
        return loadedSettings_;
    }
    void setLoadedSettings(settings::LoadedSettings loaded) { loadedSettings_ = std::move(loaded); }

private:
    // The log lines by which an automatic starter tells which hold-back stopped it; without a
    // suppression line, the suppression test's own line is the only one.
    struct HoldBackLines {
        std::optional<std::string_view> suppressed;
        std::string_view skippedPrefix;
    };
    bool heldBack(const HoldBackLines& lines) const;
    [[nodiscard]] std::optional<settings::LoadedSettings> load(std::string_view failureLine) const;
    // Loads the settings afresh, keeps them and starts a check with them.
    void loadAndStart(std::string_view failureLine, bool pendsWhileRunning);
    void startRun(const settings::AppSettings& settings, bool pendsWhileRunning);
    void startPostSaveRun();
    // What was asked for while a check ran or the work was held, each outranking those before it:
    // a post-save run whose hold-backs are still to be tested, a check past its hold-backs (a
    // post-save run, or a menu check that anchored the schedule when asked for), and a menu check
    // asked for during the hold, which anchors the schedule when it starts.
    enum class Pending { none, postSaveRun, check, menuCheck };
    void pend(Pending request);
    void startPending();

    platform::Platform mac_;
    RunHooks hooks_;
    std::ostream& standardOutput_;
    ScheduleState state_;
    std::optional<settings::LoadedSettings> loadedSettings_;
    bool scheduledRunFiredOnLaunch_ = false;
    bool held_ = false;
    Pending pending_ = Pending::none;
    // Shared with the running job, which may outlive the scheduler.
    std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
    // Tells the job's hand-back to the main thread whether the scheduler is still there.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace veltrane::agent
