#include "agent/AppDelegate.hpp"

#include "agent/LaunchAgentSync.hpp"
#include "agent/NotifierWarmLaunch.hpp"
#include "engine/NotifierDialogs.hpp"

namespace veltrane::agent {

AppDelegate::AppDelegate(const platform::Platform& mac, AgentPorts ports,
                         NotificationCenter& notifications, std::ostream& standardOutput,
                         SelfUpdater::Check selfUpdateCheck)
    : mac_(mac), ports_(ports), offMainThread_{ports.loop, ports.background, mac.log},
      notifications_(notifications), statusItem_(ports.statusItem),
      animations_(
          ports.loop, statusItem_, [this] { return readRuntimeStatus(mac_).isUpToDate(); },
          [this] { rebuildStatusMenu(); }),
      scheduler_(mac,
                 {[this](std::function<void()> then) { animations_.startSpinner(std::move(then)); },
                  [this] { animations_.stopSpinner(); }, offMainThread_},
                 standardOutput),
      launchAgent_(mac), selfUpdater_(offMainThread_, ports.windows, std::move(selfUpdateCheck)) {}

void AppDelegate::applicationDidFinishLaunching() {
    // Its end cuts everything short: nothing it started is left to read a dialog's answer.
    mac_.processes.tieStartedChildrenToThisProcess();
    rebuildStatusMenu();
    loadSettingsAndSchedule();
    if (!scheduler_.state().readLastScheduledRun() && scheduler_.writeLastScheduledRun(true)) {
        mac_.log.write(
            "📅 First launch: wrote initial LastScheduledRun anchor to suppress same-day engine "
            "run");
    }
    warmLaunchNotifier(mac_, scheduler_.loadedSettings());
    rebuildStatusMenu();
    scheduler_.launchRunOnce();
    if (!std::holds_alternative<plist_status::DecodeFailed>(plistStatus_) &&
        !isTermsOfServiceAgreed()) {
        firstLaunchDelay_ = ports_.loop.startTimer(agent_timing::firstLaunchCheckDelay, false,
                                                   [this] { startFirstLaunchUpdateCheck(); });
    }
    notifications_.observe(triggerRunOnceAfterSettingsSave,
                           [this] { scheduler_.handleRunOnceAfterSettingsSave(); });
    notifications_.observe(termsOfServiceAgreed, [this] { handleTermsOfServiceAgreed(); });
}

void AppDelegate::applicationWillTerminate() {
    scheduler_.end();
    mac_.processes.stopChildren();
}

void AppDelegate::loadSettingsAndSchedule() {
    auto result = settings::AppSettingsLoader(mac_).locateAndLoadSettings();
    if (const auto* failed = std::get_if<settings::DecodeFailed>(&result)) {
        mac_.log.write("❌ Plist found at " + failed->path +
                       " but failed to decode — scheduling suspended.");
        plistStatus_ = plist_status::DecodeFailed{failed->path};
        rebuildStatusMenu();
        startCorruptPlistRetryTimer();
        return;
    }
    if (std::holds_alternative<settings::NotFound>(result)) {
        mac_.log.write("❌ No settings plist found — scheduling suspended.");
        plistStatus_ = plist_status::NotFound{};
        rebuildStatusMenu();
        return;
    }
    plistStatus_ = plist_status::Ok{};
    scheduler_.setLoadedSettings(std::get<settings::LoadedSettings>(std::move(result)));
    corruptPlistRetryTimer_.reset();
    if (scheduler_.state().readLastRun()) {
        scheduler_.runScheduledIfDue(true);
    }
    dailyTimer_ = ports_.loop.startTimer(agent_timing::dailyTimerInterval, true, [this] {
        if (!held_) {
            scheduler_.runScheduledIfDue(false);
        }
    });
    syncVeltraneLaunchAgent();
    veltraneLaunchAgentTimer_ = ports_.loop.startTimer(agent_timing::launchAgentTimerInterval, true,
                                                       [this] { syncVeltraneLaunchAgent(); });
}

void AppDelegate::startCorruptPlistRetryTimer() {
    if (corruptPlistRetryTimer_) {
        return;
    }
    mac_.log.write("🔁 Starting corrupt-plist retry timer (10-minute interval)");
    corruptPlistRetryTimer_ = ports_.loop.startTimer(agent_timing::corruptPlistRetryInterval, true,
                                                     [this] { corruptPlistRetryFired(); });
}

void AppDelegate::corruptPlistRetryFired() {
    if (held_) {
        return;
    }
    mac_.log.write("🔁 Corrupt-plist retry: re-attempting loadSettingsAndSchedule()");
    loadSettingsAndSchedule();
    if (std::holds_alternative<plist_status::Ok>(plistStatus_)) {
        mac_.log.write("✅ Corrupt-plist retry succeeded — normal scheduling resumed");
        rebuildStatusMenu();
        scheduler_.launchRunOnce();
    }
}

void AppDelegate::syncVeltraneLaunchAgent() {
    // launchctl may take its whole time limit, which the menu must not wait for; a sync still
    // running when the timer fires again is not doubled.
    if (held_ || launchAgentSyncRunning_.exchange(true)) {
        return;
    }
    offMainThread_.run(
        [&mac = mac_, &agent = launchAgent_, &running = launchAgentSyncRunning_] {
            agent::syncVeltraneLaunchAgent(mac, agent);
            running = false;
        },
        [] {}, [&running = launchAgentSyncRunning_](const Error&) { running = false; });
}

void AppDelegate::holdScheduledWork(bool held) {
    if (held == held_) {
        return;
    }
    held_ = held;
    mac_.log.write(held ? "⏸️  The uninstaller may run as root — scheduled work is held"
                        : "▶️  The uninstaller removed nothing — scheduled work goes on");
    scheduler_.hold(held);
}

void AppDelegate::rebuildStatusMenu() {
    const auto menu =
        statusMenuFor(mac_, plistStatus_, isTermsOfServiceAgreed(), scheduler_.loadedSettings());
    statusItem_.apply(menu.button);
    if (menu.showsWelcomeHand) {
        animations_.showWelcomeHand();
    }
    statusItem_.attachMenu(menu.items);
}

bool AppDelegate::isTermsOfServiceAgreed() const {
    const auto& loaded = scheduler_.loadedSettings();
    const auto settings = loaded ? loaded : settings::AppSettingsLoader(mac_).load();
    return settings && settings->settings.main().termsOfServiceAgreed;
}

void AppDelegate::handleTermsOfServiceAgreed() {
    mac_.log.write("✅ Terms of Service agreed — reloading settings and refreshing UI");
    if (auto loaded = settings::AppSettingsLoader(mac_).load()) {
        scheduler_.setLoadedSettings(std::move(*loaded));
    }
    rebuildStatusMenu();
}

void AppDelegate::startFirstLaunchUpdateCheck() {
    firstLaunchUpdateChecker_ =
        std::make_unique<FirstLaunchUpdateChecker>(mac_, ports_.loop, selfUpdater_);
    firstLaunchUpdateChecker_->start([this] {
        ports_.loop.post([this] {
            firstLaunchUpdateChecker_.reset();
            ports_.windows.showTermsOfServiceAfterSelfUpdateResult();
        });
    });
}

void AppDelegate::openSettingsWindow() {
    const auto loaded = settings::AppSettingsLoader(mac_).load();
    if (!loaded) {
        mac_.log.write("❌ Settings plist not found; cannot open window.");
        return;
    }
    ports_.windows.presentSettings(*loaded);
}

void AppDelegate::perform(MenuAction action) {
    switch (action) {
    case MenuAction::openSoftwareUpdate:
        engine::openSoftwareUpdateSettings(mac_);
        break;
    case MenuAction::openTermsOfService:
        ports_.windows.showTermsOfService();
        break;
    case MenuAction::runNow:
        scheduler_.runNow();
        break;
    case MenuAction::openSettings:
        openSettingsWindow();
        break;
    case MenuAction::openAbout:
        ports_.windows.showAbout();
        break;
    case MenuAction::quit:
        ports_.windows.quit();
        break;
    }
}

} // namespace veltrane::agent
