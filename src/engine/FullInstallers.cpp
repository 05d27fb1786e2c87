/*
 * Finds, names and fetches the full macOS installer of a target major release. entryOf reads one
 * line of `softwareupdate --list-full-installers` output into a release name and a version, and
 * resolveFullInstaller takes the first line that yields one. cachedMajorReleaseName reads a name
 * from the user's runtime state so that the listing can be skipped. The two runners hand a tool to
 * runTool under the major tag, with its output either captured or discarded.
 * downloadMajorInstaller uses the exit-status runner to fetch the installer, showing a notice
 * first and recording a failed status in runtime state; installerAppPath gives the /Applications
 * path that the icon path is built on.
 */
#include "engine/FullInstallers.hpp"

#include "engine/NotifierDialogs.hpp"
#include "engine/ToolRun.hpp"
#include "engine/ToolTimeLimits.hpp"
#include "platform/SystemTools.hpp"
#include "settings/AppSettings.hpp"
#include "settings/Localization.hpp"
#include "settings/ResourcePaths.hpp"
#include "settings/RuntimeState.hpp"
#include "support/AsciiCase.hpp"
#include "support/PlainName.hpp"
#include "support/Split.hpp"
#include "support/Trim.hpp"
#include "support/WholeNumber.hpp"

namespace veltrane::engine {
namespace {

// An entry's title runs from after titleMarker up to versionMarker. A title that begins with
// releasePrefix loses it, so "macOS Sequoia" becomes "Sequoia".
constexpr std::string_view titleMarker = "Title: ";
constexpr std::string_view versionMarker = ", Version: ";
constexpr std::string_view releasePrefix = "macOS ";

// Reads one listing line as an entry of targetMajor, or gives none. Trace: "* Title: macOS
// Sequoia, Version: 15.6, Size: …" yields the name "Sequoia" and the version "15.6". The text
// before the first dot, 15, must then equal targetMajor.
std::optional<InstallerEntry> entryOf(std::string_view line, std::int64_t targetMajor) {
    line = trimmed(line, blanksAndTabs);
    // Only starred lines are entries, and any line holding "Deferred: YES", in any ASCII case, is
    // skipped.
    if (!line.starts_with('*') || containsIgnoringAsciiCase(line, "Deferred: YES")) {
        return std::nullopt;
    }
    const auto title = line.find(titleMarker);
    const auto version = line.find(versionMarker);
    // Both markers must be found, and the version marker must start after the end of the title
    // marker. Otherwise version - titleStart would wrap around below zero and the title slice
    // would be wrong.
    if (title == std::string_view::npos || version == std::string_view::npos ||
        version < title + titleMarker.size()) {
        return std::nullopt;
    }
    const auto titleStart = title + titleMarker.size();
    auto name = trimmed(line.substr(titleStart, version - titleStart), blanksAndTabs);
    if (name.starts_with(releasePrefix)) {
        name.remove_prefix(releasePrefix.size());
    }
    const auto afterMarker = line.substr(version + versionMarker.size());
    // The version runs from after the marker up to the next comma. When no comma follows, find
    // gives npos and the rest of the line is taken.
    const auto versionText = trimmed(afterMarker.substr(0, afterMarker.find(',')), blanksAndTabs);
    // A nameless entry names no installer application: as unusable as one without a version. A
    // name or version that could lead a path out of /Applications, or is no text for a property
    // list or a tool's argument, is as unusable.
    if (name.empty() || versionText.empty() || !isPlainName(name) || !isPlainName(versionText) ||
        parseWholeNumber(versionText.substr(0, versionText.find('.'))) != targetMajor) {
        // A version without a dot, such as "15", is compared whole.
        return std::nullopt;
    }
    return InstallerEntry{std::string(name), std::string(versionText)};
}

// The notice shown while the installer downloads. Its title and subtitle come localized from the
// Notifications table, with the release name put in for %@, and it has no buttons.
NotifierDialog downloadNotice(const settings::Localization& texts, const std::string& releaseName) {
    constexpr std::string_view table = "Notifications";
    return {
        .title = settings::formatLocalized(
            texts.text(table, "notifications.majorDownload.title", "Downloading macOS %@..."),
            {releaseName}),
        .subtitle = settings::formatLocalized(
            texts.text(table, "notifications.majorDownload.subtitle",
                       "After downloading, your Mac will begin installing macOS %@"),
            {releaseName}),
        .mainButton = std::nullopt,
        .secondaryButton = std::nullopt,
    };
}

// The tool's name and its first argument, "softwareupdate --list-full-installers", for the log.
std::string toolLabel(const std::string& path, const std::vector<std::string>& arguments) {
    // rfind gives npos when the path has no slash, and npos + 1 wraps to 0, so the whole path is
    // kept.
    auto label = path.substr(path.rfind('/') + 1);
    if (!arguments.empty()) {
        label += " " + arguments.front();
    }
    return label;
}

} // namespace

std::string installerAppPath(const std::string& releaseName) {
    return "/Applications/Install macOS " + releaseName + ".app";
}

std::string installerIconPath(const std::string& releaseName) {
    return installerAppPath(releaseName) + "/Contents/Resources/ProductPageIcon.icns";
}

// Reads the user's runtime state on each call. Trace: for targetMajor 15, an updateVersion of "15"
// with the majorReleaseName "Sequoia" gives "Sequoia". An updateVersion of "15.0", a missing
// updateVersion or an empty name each give none.
std::optional<std::string> cachedMajorReleaseName(const platform::Platform& mac,
                                                  std::string_view user, std::int64_t targetMajor) {
    const auto state = settings::RuntimeStateStore(mac).read(user);
    auto name = get(state, settings::runtimeKey.majorReleaseName);
    const auto version = get(state, settings::runtimeKey.updateVersion);
    // The file is the user's: a name that could lead out of /Applications is no name.
    if (!name || name->empty() || !isPlainName(*name) || version != std::to_string(targetMajor)) {
        return std::nullopt;
    }
    return name;
}

platform::PrintedText runProcessCapturingOutput(const platform::Platform& mac,
                                                const std::string& path,
                                                const std::vector<std::string>& arguments,
                                                std::chrono::milliseconds limit) {
    const auto ran = runTool(
        mac, {path, arguments, platform::ProcessOutput::Capture, platform::ProcessOutput::Discard},
        limit, toolLabel(path, arguments), majorTag);
    // A run that failed gives empty text, the same as a run that printed nothing. Callers
    // therefore find no entry rather than an error.
    return ran ? platform::printedText(*ran, platform::PrintedOn::Output) : platform::PrintedText{};
}

std::optional<InstallerEntry> resolveFullInstaller(std::int64_t targetMajor,
                                                   std::string_view listing) {
    // Lines are taken in listing order, so when several installers of the major are listed, the
    // first usable one wins.
    for (const auto line : splitAt(listing, '\n')) {
        if (auto entry = entryOf(line, targetMajor)) {
            return entry;
        }
    }
    return std::nullopt;
}

int runProcessForExitStatus(const platform::Platform& mac, const std::string& path,
                            const std::vector<std::string>& arguments,
                            std::chrono::milliseconds limit) {
    const auto ran = runTool(
        mac, {path, arguments, platform::ProcessOutput::Discard, platform::ProcessOutput::Discard},
        limit, toolLabel(path, arguments), majorTag);
    // A run that could not start or was cut off counts as status 1, which downloadMajorInstaller
    // treats as a failure.
    return ran ? ran->terminationStatus() : 1;
}

void downloadMajorInstaller(const platform::Platform& mac, const settings::AppSettings& settings,
                            const std::string& releaseName, const std::string& version,
                            std::string_view user) {
    mac.log.write("✅ [Major] Found installer version: " + version + " for " + releaseName);
    if (!settings.main().disableNotifications) {
        // The installer's own icon, though it is not on disk yet: the branding's is not used. A
        // notice that cannot be shown changes nothing of the download. No time limit: the notice
        // waits for the person.
        platform::startUnobserved(
            mac.processes,
            {settings::ResourcePaths(mac).resolveNotifierPath(settings.Branding_Settings),
             notifierArguments(downloadNotice(settings::Localization(mac), releaseName),
                               installerIconPath(releaseName)),
             platform::ProcessOutput::Discard, platform::ProcessOutput::Discard});
    }
    mac.log.write("⬇️  [Major] Fetching installer version " + version + "…");
    // Blocks until softwareupdate ends or installerDownloadTimeLimit passes. The tool's output is
    // discarded, so only the status tells the outcome.
    const auto status =
        runProcessForExitStatus(mac, platform::systemTool.softwareupdate,
                                {"--fetch-full-installer", "--full-installer-version", version},
                                installerDownloadTimeLimit);
    if (status == 0) {
        mac.log.write("✅ [Major] Download successful: macOS " + releaseName + " " + version);
        return;
    }
    // Any nonzero status is logged and recorded as it is, including the 1 that stands for a run
    // that did not start or did not finish.
    const auto code = std::to_string(status);
    mac.log.write("❌ [Major] Download failed (exit code " + code + ")");
    constexpr const auto& key = settings::runtimeKey.majorInstallerDownloadError;
    // A failure is logged; the download failed either way.
    ignoreResult(settings::RuntimeStateStore(mac).record(
        user, {key.name}, [&](plist::Dictionary& state) { set(state, key, status); },
        "📋 [Major] Wrote majorInstallerDownloadError " + code + " to runtime plist", majorTag));
}

} // namespace veltrane::engine
