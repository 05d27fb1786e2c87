#include "cli/CommandLineGracePeriod.hpp"

#include "cli/ConsoleUser.hpp"
#include "engine/Enforcement.hpp"
#include "engine/NotifierDialogs.hpp"
#include "settings/Localization.hpp"
#include "settings/ResourcePaths.hpp"
#include "settings/RuntimeState.hpp"
#include "support/InternetDateTime.hpp"
#include "support/Saturating.hpp"

#include <algorithm>
#include <filesystem>

namespace veltrane::cli {
namespace {

using settings::runtime_key::enrollmentDate;

// The stored start of the grace period; a missing or empty one is recorded now first.
std::string enrollmentText(const CommandContext& context, const settings::RuntimeStateStore& store,
                           const std::string& user, Moment now) {
    const auto stored = plist::valueOf<std::string>(store.read(user), enrollmentDate);
    if (stored && !stored->empty()) {
        return *stored;
    }
    const auto text = formatInternetDateTime(now, true);
    (void)store.update(user, [&](plist::Dictionary& state) {
        state.insert_or_assign(std::string(enrollmentDate), text);
    });
    context.mac.log.write("🆕 CLI checkForUpdates: EnrollmentDate missing – set to today: " + text);
    return text;
}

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
    const settings::RuntimeStateStore store(context.mac);
    (void)store.createPreferencesFolder(user->name);

    const auto now = std::chrono::floor<std::chrono::milliseconds>(context.mac.clock.now());
    const auto text = enrollmentText(context, store, user->name, now);
    const auto enrolled = parseInternetDateTime(text, true);
    if (!enrolled) {
        log.write("⚠️  CLI checkForUpdates: could not parse EnrollmentDate '" + text +
                  "' – skipping grace period gate");
        return std::nullopt;
    }
    const auto days = engine::wholeDaysBetween(*enrolled, now);
    const auto count = subtractSaturating(days, grace);
    log.write("🎓 CLI checkForUpdates: days since enrollment: " + std::to_string(days) +
              ", grace period days: " + std::to_string(grace) +
              ", count: " + std::to_string(count));
    if (count >= 1) {
        return std::nullopt;
    }
    return GraceHold{std::max<std::int64_t>(subtractSaturating(grace, days), 0), user->uid};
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
    std::vector<std::string> arguments{"asuser", std::to_string(uid), notifier};
    for (auto& argument : engine::notifierArguments(
             notice, paths.resolveNotificationIconPath(settings.Branding_Settings))) {
        arguments.push_back(std::move(argument));
    }
    const auto started =
        mac.processes.start({"/bin/launchctl", std::move(arguments),
                             platform::ProcessOutput::Discard, platform::ProcessOutput::Discard});
    if (started) {
        mac.log.write("✅ CLI showEnrollmentNotifier: enrollment notification launched for uid " +
                      std::to_string(uid));
    } else {
        mac.log.write("❌ CLI showEnrollmentNotifier: failed to launch notifier – " +
                      started.error().message);
    }
}

} // namespace veltrane::cli
