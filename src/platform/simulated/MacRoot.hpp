#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace veltrane::platform::simulated {

// The Mac an executable runs on: the nearest folder above it that holds
// System/Library/CoreServices/SystemVersion.plist ("/" on a real Mac). None on a machine that is
// neither, where the program must not run the host's own tools. `executable` is absolute and
// plain (no "." or ".." parts, no doubled slashes), as the system names the running executable.
[[nodiscard]] std::optional<std::filesystem::path>
findMacRoot(const std::filesystem::path& executable);

// The Mac path of the bundle <bundle>.app/Contents/MacOS/<executable> under root, the Mac that
// findMacRoot found for it.
std::string bundleMacPath(const std::filesystem::path& root,
                          const std::filesystem::path& executable);

} // namespace veltrane::platform::simulated
