#include "cli/CommandLineGracePeriod.hpp"

#include "cli/ConsoleUser.hpp"
#include "engine/EnrollmentGracePeriod.hpp"
#include "engine/NotifierDialogs.hpp"
#include "platform/Platform.hpp"
#include "platform/SystemTools.hpp"
#include "settings/AppSettings.hpp"
#include "settings/Localization.hpp"
#include "settings/ResourcePaths.hpp"

namespace veltrane::cli {
namespace {

// Its Preferences folder is made silently; a start that cannot be recorded ends the gate.
const engine::EnrollmentStartLines startLines{
    .folderFailed = std::nullopt,
    .created = "CLI checkForUpdates: EnrollmentDate missing – set to today: ",
    .missing = "CLI checkForUpdates: EnrollmentDate missing – set to today: ",
    .emptyIsMissing = true,
};

} // namespace

std::optional<GraceHold> enrollmentGraceHold(const CommandContext& context,
                                             const settings::MainSettings& main) {
    auto& log = context.mac.log;
    if (!main.enableEnrollmentGracePeriod) {
        log.write("ℹ️  CLI checkForUpdates: enrollment grace period disabled – proceeding "
                  "directly to engine");
        return std::nullopt;
    }
    const auto user = consoleUser(context.mac);
    if (!user) {
        log.write(
            "⚠️  CLI checkForUpdates: enrollment grace period enabled but no console user "
            "found – skipping grace period gate");
        return std::nullopt;
    }
    const auto grace = main.enrollmentGracePeriodDays;
    log.write("🎓 CLI checkForUpdates: enrollment grace period enabled (" + std::to_string(grace) +
              " days), checking for user '" + user->name + "'");

    const auto now = std::chrono::floor<std::chrono::milliseconds>(context.mac.clock.now());
    const auto start =
        engine::recordedEnrollmentStart(context.mac, user->name, now, startLines, minorTag);
    const auto decided = engine::decideEnrollmentGrace(main, start, now);
    if (!decided) {
        log.write("⚠️  CLI checkForUpdates: " + decided.error().message +
                  " – skipping grace period gate");
        return std::nullopt;
    }
    const auto& decision = *decided;
    if (decision.state == engine::GraceState::unparseable) {
        log.write("⚠️  CLI checkForUpdates: could not parse EnrollmentDate '" + *start +
                  "' – skipping grace period gate");
        return std::nullopt;
    }
    if (decision.daysSinceEnrollment) {
        log.write("🎓 CLI checkForUpdates: days since enrollment: " +
                  std::to_string(*decision.daysSinceEnrollment) + ", grace period days: " +
                  std::to_string(grace) + ", count: " + std::to_string(decision.count));
    }
    if (decision.state != engine::GraceState::within) {
        return std::nullopt;
    }
    return GraceHold{decision.daysLeft, user->uid};
}

void showEnrollmentNotifier(const CommandContext& context, std::int64_t remainingDays, uid_t uid,
                            const settings::AppSettings& settings) {
    const auto& mac = context.mac;
    const settings::ResourcePaths paths(mac);
    const auto notifier = paths.resolveNotifierPath(settings.Branding_Settings);
    if (!mac.paths.exists(notifier)) {
        mac.log.write("⚠️  CLI showEnrollmentNotifier: notifier not found at " + notifier +
                      " – skipping");
        return;
    }
    const auto notice =
        engine::enrollmentNotice(settings::Localization(mac), settings, remainingDays);
    // launchctl is handed the notifier by its path: one of the bundle relative to the bundle's
    // folder held, which launchctl starts in.
    auto handed = mac.paths.forChild(notifier);
    std::vector<std::string> arguments{"asuser", std::to_string(uid), std::move(handed.path)};
    for (auto& argument : engine::notifierArguments(
             notice, paths.resolveNotificationIconPath(settings.Branding_Settings))) {
        arguments.push_back(std::move(argument));
    }
    // No time limit: launchctl asuser becomes the notifier, which waits for the person.
    platform::ProcessRequest request{platform::systemTool.launchctl, std::move(arguments),
                                     platform::ProcessOutput::Discard,
                                     platform::ProcessOutput::Discard};
    request.workingFolder = handed.workingFolder;
    const auto started = mac.processes.start(request);
    if (started) {
        mac.log.write("✅ CLI showEnrollmentNotifier: enrollment notification launched for uid " +
                      std::to_string(uid));
    } else {
        mac.log.write("❌ CLI showEnrollmentNotifier: failed to launch notifier – " +
                      started.error().message);
    }
}

} // namespace veltrane::cli
