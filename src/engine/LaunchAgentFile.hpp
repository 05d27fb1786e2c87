#pragma once

#include "platform/PlatformFwd.hpp"
#include "support/Expected.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace veltrane::engine {

// What a LaunchAgent's writer logs on the way; each writer has its own words.
struct LaunchAgentFileLines {
    std::function<std::string(const std::string& folder)> folderCreated;
    std::function<std::string(const std::string& folder, const Error& error)> folderFailed;
    std::function<std::string(const Error& error)> writeFailed;
};

// Writes a LaunchAgent property list into a user's LaunchAgents folder, which is created first
// when it is missing: whole or not at all, with the mode 0644 that launchd requires, under the
// guard for that user. Whether the file is in place; a failure is logged and nothing is written.
// path: a Mac path in the user's home folder.
[[nodiscard]] bool writeLaunchAgentFile(const platform::Platform& mac, std::string_view user,
                                        const std::string& path, std::string_view text,
                                        const LaunchAgentFileLines& lines);

} // namespace veltrane::engine
