/*
 * Implements the runtime-state commands as short checks in front of the shared edit helpers. Each
 * root-only command tests rights first, then validates its text, then hands one key to
 * setRuntimeKey or removeRuntimeKey. Those helpers pick the user and build the final message from
 * the callbacks given here. Every failure is an Error whose message already carries its marker.
 */
#include "cli/RuntimeStateCommands.hpp"

#include "cli/RuntimeStateEdit.hpp"
#include "cli/SkipVersion.hpp"
#include "cli/SuppressionDate.hpp"
#include "platform/Platform.hpp"
#include "plist/DateConversion.hpp"
#include "settings/RuntimeState.hpp"
#include "support/LocalDates.hpp"

namespace veltrane::cli {
namespace {

using settings::runtimeKey;

// The date is formatted for the message before anything is written, so a date that cannot be shown
// leaves the plist untouched.
CommandOutcome writeScheduledRunsDisabledUntil(const platform::Platform& mac, Moment date) {
    // The date is shown in the Mac's zone and in the first of its listed languages.
    const auto formed = fullDateText(date, mac.machine.timeZone(), mac.machine.languages().front());
    if (!formed) {
        return Error{"❌ " + formed.error().message};
    }
    const auto& shown = *formed;
    // The moment is stored as a plist date, not as the shown text. The lambda captures shown by
    // reference; changeRuntimeState calls it before returning, so it is still alive then.
    return setRuntimeKey(mac, runtimeKey.scheduledRunsDisabledUntil, plist::dateAt(date),
                         [&](const std::string& user) {
                             return "✅ Scheduled update runs disabled until " + shown +
                                    " for user '" + user + "'.";
                         });
}

} // namespace

Expected<Done> requireRoot(const platform::Platform& mac, std::string_view flag) {
    if (mac.users.hasRootRights()) {
        return Done{};
    }
    return Error{"❌ " + std::string(flag) + " requires root privileges. Re-run with sudo."};
}

CommandOutcome disableUpdatesUntil(const platform::Platform& mac, const std::string& text) {
    // Rights are checked before the text is parsed, so a caller without root hears only about
    // rights, even for a malformed date.
    if (const auto root = requireRoot(mac, "--disable-updates-until"); !root) {
        return root.error();
    }
    const auto parsed = parseSuppressionDate(text, mac.machine.timeZone());
    // An Error here is a failure of the date machinery. A text that does not read comes back as an
    // empty optional and is handled next.
    if (!parsed) {
        return Error{"❌ " + parsed.error().message};
    }
    const auto& date = *parsed;
    if (!date) {
        return Error{"❌ Could not parse date '" + text +
                     "'. Use M/d/yy, MM/dd/yy, M/d/yyyy, or MM/dd/yyyy (e.g. 7/2/26 or "
                     "07/02/2026)."};
    }
    // The moment is 00:00:01 local, so today's date is refused once the first second of the day
    // has passed.
    if (*date < mac.clock.now()) {
        return Error{"❌ The date '" + text +
                     "' is in the past. Provide a future date to suppress scheduled runs."};
    }
    return writeScheduledRunsDisabledUntil(mac, *date);
}

// Needs no root rights; any stored value, whatever its type, counts as set and is removed.
CommandOutcome resumeUpdates(const platform::Platform& mac) {
    return removeRuntimeKey(
        mac, {.key = runtimeKey.scheduledRunsDisabledUntil.name,
              .isSet = [](const plist::Value&) { return true; },
              .nothingToDo = "resume",
              .notSet =
                  [](const std::string& user) {
                      return "ℹ️  Scheduled runs are not currently disabled for user '" + user +
                             "' — nothing to do.";
                  },
              .removed =
                  [](const plist::Value&, const std::string& user) {
                      return "✅ Scheduled update runs resumed for user '" + user + "'.";
                  }});
}

CommandOutcome skipMacOSVersion(const platform::Platform& mac, const std::string& text) {
    if (const auto root = requireRoot(mac, "--skip-macosversion"); !root) {
        return root.error();
    }
    // Validation is reached only by root callers. The value is stored exactly as typed, because
    // targets are compared with it as text.
    if (!isValidSkipVersion(text)) {
        return Error{"❌ Invalid version '" + text +
                     "'. Use X.Y or X.Y.Z format (e.g. 14.1, 15.3.2). Bare integers (14) and .0 "
                     "patch variants (14.0) are not accepted."};
    }
    return setRuntimeKey(mac, runtimeKey.skipmacOSVersion, text, [&](const std::string& user) {
        return "✅ skipmacOSVersion set to '" + text + "' for user '" + user +
               "'. Scheduled and launch-time enforcement will be suppressed when the target "
               "update version matches this value.";
    });
}

CommandOutcome removeSkip(const platform::Platform& mac) {
    if (const auto root = requireRoot(mac, "--remove-skip"); !root) {
        return root.error();
    }
    // Only a string value counts as set, so a skip stored with another type is reported as not set
    // and stays in place.
    return removeRuntimeKey(
        mac, {.key = runtimeKey.skipmacOSVersion.name,
              .isSet = [](const plist::Value& value) { return value.is<std::string>(); },
              .nothingToDo = "remove",
              .notSet =
                  [](const std::string& user) {
                      return "ℹ️  skipmacOSVersion is not set for user '" + user +
                             "' — nothing to do.";
                  },
              .removed =
                  [](const plist::Value& removed, const std::string& user) {
                      // The dereference relies on isSet having admitted only strings, so the
                      // removed value here is always a string.
                      return "✅ skipmacOSVersion '" + *removed.as<std::string>() +
                             "' removed for user '" + user +
                             "'. Scheduled and launch-time enforcement will resume normally.";
                  }});
}

} // namespace veltrane::cli
