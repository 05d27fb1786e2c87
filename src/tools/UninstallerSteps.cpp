#include "tools/UninstallerSteps.hpp"

namespace veltrane::tools {

namespace {

// What root runs: sh -c PROGRAM veltrane-uninstaller SCRIPT DIGEST BUNDLE. The copy's folder is
// made by mktemp (mode 0700) in the sticky /tmp, where no other user can rename or replace it.
constexpr std::string_view privilegedRun =
    "set -u\n"
    "copy=$(/usr/bin/mktemp -d /tmp/veltrane-uninstaller.XXXXXXXX) || exit 1\n"
    "trap '/bin/rm -rf \"$copy\"' EXIT\n"
    "/bin/cp -- \"$1\" \"$copy/uninstaller\" || exit 1\n"
    "digest=$(/usr/bin/shasum -a 256 \"$copy/uninstaller\") || exit 1\n"
    "if [ \"${digest%% *}\" != \"$2\" ]; then\n"
    "  echo 'The uninstaller script was changed after Veltrane extracted it; it was not run.' >&2\n"
    "  exit 1\n"
    "fi\n"
    "shift 2\n"
    "/bin/bash \"$copy/uninstaller\" \"$@\"\n";

} // namespace

std::vector<std::string> uninstallerOsascriptArguments(std::string_view scriptPath,
                                                       std::string_view digest,
                                                       std::string_view bundle) {
    return {"-e",
            "on run argv",
            "-e",
            "set command to \"/bin/sh -c\"",
            "-e",
            "repeat with eachArgument in argv",
            "-e",
            "set command to command & \" \" & quoted form of (contents of eachArgument)",
            "-e",
            "end repeat",
            "-e",
            "do shell script command with administrator privileges",
            "-e",
            "end run",
            std::string(privilegedRun),
            "veltrane-uninstaller",
            std::string(scriptPath),
            std::string(digest),
            std::string(bundle)};
}

bool cancelledAtPrompt(std::string_view standardError) {
    return standardError.find("(-128)") != std::string_view::npos;
}

std::optional<std::optional<std::filesystem::path>>
findUninstallerScript(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(folder, error);
    if (error) {
        return std::nullopt;
    }
    for (const std::filesystem::recursive_directory_iterator end; walk != end;
         walk.increment(error)) {
        if (error) {
            return std::nullopt;
        }
        const auto name = walk->path().filename().string();
        if (name.starts_with('.')) {
            walk.disable_recursion_pending();
            continue;
        }
        if (name == "Veltrane Uninstaller.sh") {
            return std::optional(walk->path());
        }
    }
    if (error) {
        return std::nullopt;
    }
    return std::optional<std::filesystem::path>();
}

} // namespace veltrane::tools
