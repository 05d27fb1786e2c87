#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::tools {

// osascript's arguments that run the script at `scriptPath` (a Mac path, in a folder its user can
// change) with administrator privileges, and only a copy of it that root made in a new folder
// only root can write and whose SHA-256 is `digest`; the copy is given `bundle` as its argument
// and removed afterwards. Each argument of the run handler reaches the shell as one word, quoted
// by AppleScript's own `quoted form of`: no character of it can reach the shell as syntax.
std::vector<std::string> uninstallerOsascriptArguments(std::string_view scriptPath,
                                                       std::string_view digest,
                                                       std::string_view bundle);

// Whether osascript's standard error tells of the administrator prompt being cancelled
// (AppleScript error -128).
bool cancelledAtPrompt(std::string_view standardError);

// The first "Veltrane Uninstaller.sh" below the folder (host paths), not looking inside hidden
// folders or following links. An outer none: the folder could not be read.
std::optional<std::optional<std::filesystem::path>>
findUninstallerScript(const std::filesystem::path& folder);

} // namespace veltrane::tools
