#include "engine/SoftwareUpdateCheck.hpp"

#include "engine/ToolRun.hpp"
#include "engine/ToolTimeLimits.hpp"
#include "platform/PrintedText.hpp"
#include "platform/SystemTools.hpp"
#include "settings/RuntimeState.hpp"
#include "support/LogText.hpp"

namespace veltrane::engine {
namespace {

constexpr const auto& softwareupdateCheckMatch = settings::runtimeKey.softwareupdateCheckMatch;
constexpr const auto& softwareupdateError = settings::runtimeKey.softwareupdateError;

} // namespace

SoftwareUpdateVerification verifySoftwareUpdateListing(const platform::Platform& mac,
                                                       const std::string& version) {
    mac.log.write("🔍 Running softwareupdate --list to verify " + version + " availability…");
    const auto listed = runTool(mac, {platform::systemTool.softwareupdate, {"--list"}},
                                softwareupdateListingTimeLimit, "softwareupdate --list");
    if (!listed) {
        if (!platform::outlastedTimeLimit(listed.error())) {
            mac.log.write("❌ softwareupdate --list failed to launch: " + listed.error().message);
        }
        return {1, false};
    }
    const auto status = listed->terminationStatus();
    const auto printed = platform::printedText(*listed, platform::PrintedOn::Both);
    const auto& listing = printed.text;
    mac.log.write("ℹ️  softwareupdate --list exit code: " + std::to_string(status));
    mac.log.write(logEntryShowing("ℹ️  softwareupdate --list output:", listing, printed.dropped,
                                  TextPlacement::IndentedUnderHeading));
    if (status != 0) {
        mac.log.write("⚠️  softwareupdate --list exited with code " + std::to_string(status));
        return {status, false};
    }
    if (listing.find("No new software available") != std::string::npos) {
        mac.log.write("ℹ️  softwareupdate --list reports no new software available");
        return {2, true};
    }
    if (listing.find(version) != std::string::npos) {
        mac.log.write("✅  softwareupdate --list confirmed " + version + " is listed");
        return {0, true};
    }
    mac.log.write("⚠️  softwareupdate --list did not include " + version +
                  " — recording mismatch");
    return {1, true};
}

void writeSoftwareUpdateError(const platform::Platform& mac, int code, std::string_view user) {
    // A failure is logged; the run goes on without it.
    ignoreResult(settings::RuntimeStateStore(mac).record(
        user, {softwareupdateError.name},
        [&](plist::Dictionary& state) {
            set(state, softwareupdateError, code);
            remove(state, softwareupdateCheckMatch);
        },
        "⚠️  softwareupdateError written to runtime plist: " + std::to_string(code)));
}

void writeSoftwareUpdateCheckMatch(const platform::Platform& mac, bool match,
                                   std::string_view user) {
    // A failure is logged; the run goes on without it.
    ignoreResult(settings::RuntimeStateStore(mac).record(
        user, {softwareupdateCheckMatch.name},
        [&](plist::Dictionary& state) {
            set(state, softwareupdateCheckMatch, match);
            remove(state, softwareupdateError);
        },
        std::string("ℹ️  softwareupdateCheckMatch written to runtime plist: ") +
            (match ? "true" : "false")));
}

void clearSoftwareUpdateStatus(const platform::Platform& mac, std::string_view user) {
    const auto holdsEither = [](const plist::Dictionary& state) {
        return state.contains(softwareupdateError.name) ||
               state.contains(softwareupdateCheckMatch.name);
    };
    const settings::RuntimeStateStore store(mac);
    const auto state = store.readIfPresent(user);
    if (!state || !holdsEither(*state)) {
        return;
    }
    // A failure is logged; the run goes on without it.
    ignoreResult(store.record(
        user, {softwareupdateError.name, softwareupdateCheckMatch.name},
        [&](plist::Dictionary& current) {
            remove(current, softwareupdateError);
            remove(current, softwareupdateCheckMatch);
        },
        "✅  softwareupdateError and softwareupdateCheckMatch cleared from runtime plist"));
}

} // namespace veltrane::engine
