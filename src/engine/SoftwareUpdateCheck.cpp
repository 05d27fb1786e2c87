/*
 * Checks whether softwareupdate --list offers a target macOS version and records the outcome in
 * the user's runtime-state plist. listingEntries splits the listing into entries and marks each as
 * naming macOS or not, and findTargetInListing searches only those entries.
 * verifySoftwareUpdateListing runs the tool, logs its output and turns the finding into a code.
 * The writers and the clearer keep the outcome's two keys in the runtime state.
 */
#include "engine/SoftwareUpdateCheck.hpp"

#include "engine/ToolRun.hpp"
#include "engine/ToolTimeLimits.hpp"
#include "platform/PrintedText.hpp"
#include "platform/SystemTools.hpp"
#include "settings/RuntimeState.hpp"
#include "support/LogText.hpp"
#include "support/Split.hpp"
#include "support/Trim.hpp"

#include <algorithm>
#include <vector>

namespace veltrane::engine {
namespace {

// These keys are shared by both writers and by clearSoftwareUpdateStatus, so each writer can name
// and remove the other's key.
constexpr const auto& softwareupdateCheckMatch = settings::runtimeKey.softwareupdateCheckMatch;
constexpr const auto& softwareupdateError = settings::runtimeKey.softwareupdateError;

constexpr std::string_view labelMarker = "* Label: ";
constexpr std::string_view titleMarker = "Title: ";
constexpr std::string_view versionMarker = ", Version: ";
constexpr std::string_view macOS = "macOS";

// The title of an entry's indented line, such as "macOS Sequoia 15.2"; empty on another line.
std::string_view titleOf(std::string_view line) {
    // Entry lines are indented by tabs or spaces, so the marker is looked for only after trimming
    // them.
    line = trimmed(line, blanksAndTabs);
    if (!line.starts_with(titleMarker)) {
        return {};
    }
    line.remove_prefix(titleMarker.size());
    // With no version marker, find gives npos and substr keeps the rest of the line; for "Title:
    // macOS Sequoia 15.2, Version: 15.2" the title is "macOS Sequoia 15.2".
    return line.substr(0, line.find(versionMarker));
}

// One entry of a listing, as real listings print it: its "* Label: " line and the lines indented
// below it (its title's), a part of the listing's text.
struct ListingEntry {
    // A view into the listing that runs from the label line's start to the end of its last
    // indented line; it lives only as long as the listing text.
    std::string_view text;
    bool namesMacOS;

    bool lists(std::string_view version) const {
        // The version may stand anywhere in the entry's text, on its label or on its indented
        // lines, but only an entry that names macOS counts.
        return namesMacOS && text.find(version) != std::string_view::npos;
    }
};

// The listing's entries; a line that is neither indented nor a label ends the entry above it.
std::vector<ListingEntry> listingEntries(std::string_view listing) {
    std::vector<ListingEntry> entries;
    // Set after a label line and cleared by any other unindented line, so indented lines that
    // follow headings or noise join no entry.
    bool inEntry = false;
    for (const auto line : splitAt(listing, '\n')) {
        if (inEntry && (line.starts_with('\t') || line.starts_with(' '))) {
            auto& entry = entries.back();
            // The parts of splitAt are views into the listing: the entry grows to this line's end.
            entry.text = std::string_view(
                entry.text.data(),
                static_cast<std::size_t>(line.data() + line.size() - entry.text.data()));
            // Only the title part before ", Version: " is searched, so a mention of macOS
            // elsewhere on an indented line does not mark the entry.
            entry.namesMacOS = entry.namesMacOS || titleOf(line).find(macOS) != line.npos;
        } else if (line.starts_with(labelMarker)) {
            // Each label line starts a new entry whose text is that line alone, and a label
            // containing macOS marks the entry at once.
            entries.push_back({line, line.substr(labelMarker.size()).find(macOS) != line.npos});
            inEntry = true;
        } else {
            inEntry = false;
        }
    }
    return entries;
}

} // namespace

ListingFinding findTargetInListing(std::string_view listing, std::string_view version) {
    // This is checked before any entry is built, so a listing carrying the phrase is nothingNew
    // even when an entry would match.
    if (listing.find("No new software available") != std::string_view::npos) {
        return ListingFinding::nothingNew;
    }
    const auto entries = listingEntries(listing);
    return std::ranges::any_of(entries,
                               [&](const ListingEntry& entry) { return entry.lists(version); })
               ? ListingFinding::listed
               : ListingFinding::notListed;
}

SoftwareUpdateVerification verifySoftwareUpdateListing(const platform::Platform& mac,
                                                       const std::string& version) {
    mac.log.write("🔍 Running softwareupdate --list to verify " + version + " availability…");
    const auto listed = runTool(mac, {platform::systemTool.softwareupdate, {"--list"}},
                                softwareupdateListingTimeLimit, "softwareupdate --list");
    if (!listed) {
        // runTool has already logged a time-limit end, so only a launch failure is logged here;
        // both cases give code 1 and count as not completed.
        if (!platform::outlastedTimeLimit(listed.error())) {
            mac.log.write("❌ softwareupdate --list failed to launch: " + listed.error().message);
        }
        return {1, false};
    }
    const auto status = listed->terminationStatus();
    // Both output streams are gathered into the one text that is logged and searched.
    const auto printed = platform::printedText(*listed, platform::PrintedOn::Both);
    const auto& listing = printed.text;
    mac.log.write("ℹ️  softwareupdate --list exit code: " + std::to_string(status));
    mac.log.write(logEntryShowing("ℹ️  softwareupdate --list output:", listing, printed.dropped,
                                  TextPlacement::IndentedUnderHeading));
    // A non-zero exit skips the search: the code is the tool's own status, and completed is false.
    if (status != 0) {
        mac.log.write("⚠️  softwareupdate --list exited with code " + std::to_string(status));
        return {status, false};
    }
    switch (findTargetInListing(listing, version)) {
    case ListingFinding::nothingNew:
        mac.log.write("ℹ️  softwareupdate --list reports no new software available");
        // When nothing new is offered, the check is completed with code 2, which keeps it apart
        // from a target missing from a real listing.
        return {2, true};
    case ListingFinding::listed:
        mac.log.write("✅  softwareupdate --list confirmed " + version + " is listed");
        return {0, true};
    case ListingFinding::notListed:
        break;
    }
    mac.log.write("⚠️  softwareupdate --list did not include " + version +
                  " — recording mismatch");
    // This is reached only for notListed, which is recorded as a completed check with code 1.
    return {1, true};
}

void writeSoftwareUpdateError(const platform::Platform& mac, int code, std::string_view user) {
    // A failure is logged; the run goes on without it.
    ignoreResult(settings::RuntimeStateStore(mac).record(
        user, {softwareupdateError.name},
        [&](plist::Dictionary& state) {
            set(state, softwareupdateError, code);
            // Dropping the match here keeps an earlier run's result from standing beside this
            // error.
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
            // In the same way, an earlier run's error is dropped when a match is recorded.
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
    // No write is made unless a key is there to remove.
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
