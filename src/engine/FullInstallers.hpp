#pragma once

#include "platform/PlatformFwd.hpp"
#include "platform/PrintedText.hpp"
#include "settings/SettingsTree.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::engine {

// One full installer that softwareupdate offers: "Sequoia" and "15.6".
struct InstallerEntry {
    std::string releaseName;
    std::string version;
    friend bool operator==(const InstallerEntry&, const InstallerEntry&) = default;
};

// "/Applications/Install macOS <name>.app", where softwareupdate puts the installer.
std::string installerAppPath(const std::string& releaseName);
std::string installerIconPath(const std::string& releaseName);

// The release name that a completed run recorded for this target major, so that the next run
// need not list the installers: majorReleaseName, when updateVersion is exactly the target's
// decimal text.
[[nodiscard]] std::optional<std::string> cachedMajorReleaseName(const platform::Platform& mac,
                                                                std::string_view user,
                                                                std::int64_t targetMajor);

// The program's standard output once it has ended, as far as the runner kept it; standard error
// is dropped. Empty when the output is not UTF-8, or the program cannot be started or outlasts
// `limit` (which is logged).
platform::PrintedText runProcessCapturingOutput(const platform::Platform& mac,
                                                const std::string& path,
                                                const std::vector<std::string>& arguments,
                                                std::chrono::milliseconds limit);

// The first entry of `softwareupdate --list-full-installers` output that is of the target major
// and not deferred. Only lines starting with "*" that hold "Title: " and ", Version: " count.
[[nodiscard]] std::optional<InstallerEntry> resolveFullInstaller(std::int64_t targetMajor,
                                                                 std::string_view listing);

// How the program ended, its output dropped: the exit status, the signal that ended it, or 1
// when it cannot be started or outlasts `limit` (which is logged).
int runProcessForExitStatus(const platform::Platform& mac, const std::string& path,
                            const std::vector<std::string>& arguments,
                            std::chrono::milliseconds limit);

// Tells the user (unless notifications are off) and has softwareupdate fetch the installer of
// `version`; blocks until it ends or installerDownloadTimeLimit has passed. A failure is recorded
// in the user's majorInstallerDownloadError; the caller judges success by the installer being in
// place.
void downloadMajorInstaller(const platform::Platform& mac, const settings::AppSettings& settings,
                            const std::string& releaseName, const std::string& version,
                            std::string_view user);

} // namespace veltrane::engine
