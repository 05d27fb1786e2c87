#pragma once

#include "agent/AgentLoop.hpp"
#include "agent/AgentWindows.hpp"
#include "agent/FirstLaunchUpdateChecker.hpp"
#include "agent/Notifications.hpp"
#include "agent/OffMainThread.hpp"
#include "agent/PlistStatus.hpp"
#include "agent/RunScheduler.hpp"
#include "agent/SelfUpdater.hpp"
#include "agent/StatusAnimations.hpp"
#include "agent/StatusItem.hpp"
#include "agent/UserLaunchAgent.hpp"
#include "platform/PlatformFwd.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <ostream>

namespace veltrane::agent {

// What the window side lends the agent: its main loop, a place for long work, the status item
// and the windows.
struct AgentPorts {
    AgentLoop& loop;
    BackgroundRunner& background;
    StatusItemView& statusItem;
    AgentWindows& windows;
};

namespace agent_timing {
inline constexpr std::chrono::seconds dailyTimerInterval{60};
inline constexpr std::chrono::seconds launchAgentTimerInterval{60};
inline constexpr std::chrono::seconds corruptPlistRetryInterval{600};
inline constexpr std::chrono::milliseconds firstLaunchCheckDelay{500};
} // namespace agent_timing

// The menu-bar agent's coordinator: the launch sequence, the settings load and its timers, the
// status item's state and the menu's actions. It owns the scheduler, the animations, the
// LaunchAgent synchronisation and the self-update check. Main thread only; what waits runs on
// the background.
class AppDelegate {
public:
    AppDelegate(const platform::Platform& mac, AgentPorts ports, NotificationCenter& notifications,
                std::ostream& standardOutput, SelfUpdater::Check selfUpdateCheck);
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // Once, with the status item in place: everything the agent does at launch, in its order.
    // What the agent starts from then on without waiting ends with it too.
    void applicationDidFinishLaunching();
    // Once, as the agent ends, whatever ends it (Quit, a hand-over to launchd or to the agent it
    // relaunches, a request to end the process): its children end before it does, the dialogs
    // and tools of a running check among them, but the relaunch and Nudge, which were handed over
    // to the system; a check that runs or waits is said to go with it.
    void applicationWillTerminate();
    void perform(MenuAction action);
    // The user-initiated check of the application's own updates.
    void checkForNewAppVersion() { selfUpdater_.checkForNewAppVersion(); }
    // While held, the timers' scheduled checks, LaunchAgent syncs and settings retries start
    // nothing, and the menu's check and the run after a settings save wait as the one pending
    // check, as does one pending behind the running check: the uninstaller's root run may be
    // removing what they would write again. Letting go (nothing was removed) starts that check.
    void holdScheduledWork(bool held);

    const PlistStatus& plistStatus() const { return plistStatus_; }
    const std::optional<settings::LoadedSettings>& loadedSettings() const {
        return scheduler_.loadedSettings();
    }
    double spinnerAngle() const { return animations_.spinnerAngle(); }

private:
    void loadSettingsAndSchedule();
    void startCorruptPlistRetryTimer();
    void corruptPlistRetryFired();
    void syncVeltraneLaunchAgent();
    void rebuildStatusMenu();
    bool isTermsOfServiceAgreed() const;
    void handleTermsOfServiceAgreed();
    void startFirstLaunchUpdateCheck();
    void openSettingsWindow();

    const platform::Platform& mac_;
    AgentPorts ports_;
    OffMainThread offMainThread_;
    NotificationCenter& notifications_;
    StatusItem statusItem_;
    StatusAnimations animations_;
    RunScheduler scheduler_;
    UserLaunchAgent launchAgent_;
    SelfUpdater selfUpdater_;
    PlistStatus plistStatus_ = plist_status::Ok{};
    std::unique_ptr<Timer> dailyTimer_;
    std::unique_ptr<Timer> veltraneLaunchAgentTimer_;
    std::unique_ptr<Timer> corruptPlistRetryTimer_;
    std::unique_ptr<Timer> firstLaunchDelay_;
    std::unique_ptr<FirstLaunchUpdateChecker> firstLaunchUpdateChecker_;
    std::atomic<bool> launchAgentSyncRunning_{false};
    bool held_ = false;
};

} // namespace veltrane::agent
