#include "agent/RunScheduler.hpp"

#include "agent/DailyRunRule.hpp"
#include "agent/EngineDispatch.hpp"
#include "settings/ResourcePaths.hpp"

#include <chrono>
#include <string>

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
    const auto reason =
        dailyRunDue(std::chrono::floor<std::chrono::milliseconds>(mac_.clock.now()), *runTime,
                    state_.readLastScheduledRun(), mac_.machine.timeZone());
    if (!reason) {
        return;
    }
    mac_.log.write(*reason);
    if (isLaunch) {
        scheduledRunFiredOnLaunch_ = true;
    }
    runEngine(true);
}

void RunScheduler::writeLastScheduledRun(bool anchorToScheduledTime) const {
    state_.writeLastScheduledRun(
        anchorToScheduledTime && loadedSettings_
            ? settings::parseDailyRunTime(loadedSettings_->settings.Main_Settings)
            : std::nullopt);
}

void RunScheduler::runEngine(bool scheduled) {
    auto loaded = load("❌ Settings plist not found; aborting run.");
    if (!loaded) {
        return;
    }
    writeLastScheduledRun(scheduled);
    loadedSettings_ = std::move(loaded);
    startRun(loadedSettings_->settings);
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
    loadAndStart("❌ Failed to load settings for launch runOnce");
}

void RunScheduler::handleRunOnceAfterSettingsSave() {
    mac_.log.write("🔁 Enrollment Grace Period toggled — triggering runOnce after settings save");
    if (heldBack({std::nullopt, "⏭️  runOnce skipped — updateVersion '"})) {
        return;
    }
    loadAndStart("❌ Failed to load settings for post-save runOnce");
}

void RunScheduler::loadAndStart(std::string_view failureLine) {
    auto loaded = load(failureLine);
    if (!loaded) {
        return;
    }
    loadedSettings_ = std::move(loaded);
    startRun(loadedSettings_->settings);
}

void RunScheduler::startRun(const settings::AppSettings& settings) {
    if (running_->exchange(true)) {
        mac_.log.write("⏳ An update check is already running — not starting another");
        return;
    }
    // The job owns what it needs, so that it does not depend on the scheduler's lifetime.
    auto job = [dispatch = EngineDispatch(mac_, standardOutput_, hooks_.stopSpinner), settings,
                running = running_] {
        dispatch.performRun(settings);
        running->store(false);
    };
    hooks_.startSpinner(
        [runInBackground = hooks_.runInBackground, job = std::move(job)] { runInBackground(job); });
}

} // namespace veltrane::agent
