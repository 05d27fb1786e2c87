#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::tools {

// osascript's arguments that run the script at `scriptPath` (a Mac path) with administrator
// privileges. The path is an argument of the script's run handler, quoted for the shell by
// AppleScript's own `quoted form of`: no character of it can reach the shell as syntax.
std::vector<std::string> uninstallerOsascriptArguments(std::string_view scriptPath);

// Whether osascript's standard error tells of the administrator prompt being cancelled
// (AppleScript error -128).
bool cancelledAtPrompt(std::string_view standardError);

// The first "Veltrane Uninstaller.sh" below the folder (host paths), not looking inside hidden
// folders or following links. An outer none: the folder could not be read.
std::optional<std::optional<std::filesystem::path>>
findUninstallerScript(const std::filesystem::path& folder);

} // namespace veltrane::tools
