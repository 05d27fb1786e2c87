#pragma once

#include "platform/Platform.hpp"
#include "settings/SettingsTree.hpp"
#include "tools/PackageKinds.hpp"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::tools {

// Why a package was not built. pkgbuild's own failures carry the package's domain and a code (1:
// the LaunchAgent text is not UTF-8, 2: no pkgbuild, else pkgbuild's status); a failure of the
// machine (a folder, a file, starting the tool) carries only its message.
struct PackageError {
    std::string domain;
    int code = 0;
    std::string message;
};

// The script that the launch-agent packages run after installing the LaunchAgent at
// `installedPlist`: it gives the file to root:wheel with mode 644 and loads it as the console user.
std::string postinstallScript(std::string_view installedPlist);

// pkgbuild's arguments, each path one argument whatever it holds.
std::vector<std::string> pkgbuildArguments(std::string_view payload, std::string_view identifier,
                                           std::string_view scripts, std::string_view output);

// Far beyond what the packages' few files take; a pkgbuild still running then has hung.
inline constexpr std::chrono::seconds pkgbuildTimeLimit{120};

// Builds flat installer packages with /usr/bin/pkgbuild in a work folder of the temporary folder,
// removed again on every way out. Output paths are Mac paths. The success line goes to `out`.
class PackageBuilder {
public:
    PackageBuilder(const platform::Platform& mac, std::ostream& out) : mac_(mac), out_(out) {}

    [[nodiscard]] std::optional<PackageError>
    buildSettingsPackage(const settings::AppSettings& settings, std::string_view output) const;
    [[nodiscard]] std::optional<PackageError>
    buildLaunchAgentPackage(std::string_view output) const;
    [[nodiscard]] std::optional<PackageError>
    buildHeadlessLaunchAgentPackage(int hour, int minute, std::string_view output) const;

private:
    [[nodiscard]] std::optional<PackageError> build(PackageKind kind, std::string_view payload,
                                                    std::string_view output,
                                                    std::string_view successNote) const;

    platform::Platform mac_;
    std::ostream& out_;
};

} // namespace veltrane::tools
