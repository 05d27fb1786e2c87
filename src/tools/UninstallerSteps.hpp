#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::tools {

// The exit status by which root's run tells that it removed nothing: it refused to run the
// script, or the script stopped before its first removal. The uninstaller script uses it too.
inline constexpr int removedNothingStatus = 75;

// osascript's arguments that have root run `script`, the uninstaller script's text as the bundle
// holds it, with `bundle` as its argument. Root is handed the text, never a path a user can
// change: it writes it into a new folder only root can write, runs it only when its SHA-256 there
// is `digest`, with an environment of its own, and removes it afterwards. A tool root in
// VELTRANE_MAC_ROOT (a simulated Mac's) that is not root's or that others can write is refused.
// Each argument of the run handler reaches the shell as one word, quoted by AppleScript's own
// `quoted form of`: no character of it can reach the shell as syntax.
std::vector<std::string> uninstallerOsascriptArguments(std::string_view script,
                                                       std::string_view digest,
                                                       std::string_view bundle);

// How a run that osascript reports as failed ended, told by its standard error, which names the
// AppleScript error number last: the shell's exit status, or -128 for a cancelled prompt.
enum class FailedRun {
    Cancelled,      // at the administrator prompt: nothing ran
    RemovedNothing, // root refused, or the script stopped before removing anything
    RemovedSome,    // the script ran and failed part way, or nothing tells otherwise
};
FailedRun failedRun(std::string_view standardError);

// The first "Veltrane Uninstaller.sh" below the folder (host paths), not looking inside hidden
// folders or following links. An outer none: the folder could not be read.
std::optional<std::optional<std::filesystem::path>>
findUninstallerScript(const std::filesystem::path& folder);

} // namespace veltrane::tools
