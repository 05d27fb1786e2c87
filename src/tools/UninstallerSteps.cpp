#include "tools/UninstallerSteps.hpp"

#include <cctype>

namespace veltrane::tools {

namespace {

// What root runs: sh -c PROGRAM veltrane-uninstaller SCRIPT DIGEST BUNDLE, with exit status 75
// (removedNothingStatus) when it runs nothing. The tool root is named by its physical path, which
// the script's walk of the bundle's path compares with; it and every folder above it must be such
// that nobody but root can swap what lies below. The copy's folder is made by mktemp (mode
// 0700) in the sticky /tmp, where no other user can rename or replace it.
constexpr std::string_view privilegedRun =
    "set -uf\n"
    "umask 077\n"
    "refuse() { echo \"Veltrane Uninstaller: $1; nothing was removed.\" >&2; exit 75; }\n"
    "cd -P -- \"${VELTRANE_MAC_ROOT:-/}\" || refuse 'the root of the Mac could not be entered'\n"
    "root=$(pwd -P) || exit 75\n"
    "root=${root%/}\n"
    "me=$(/usr/bin/id -u) || exit 75\n"
    "safe() { # FOLDER STICKY: a folder, root's, that no one else can write; with STICKY yes\n"
    "  # also a sticky one of root's, such as /tmp, where nobody renames what is not theirs\n"
    "  [ -e \"$1\" ] || [ -L \"$1\" ] || return 0\n"
    "  where=$1 sticky=$2\n"
    "  set -- $(/bin/ls -nd -- \"$1\")\n"
    "  case $sticky:${1:-}:${3:-} in yes:d????????t*:0) return 0 ;; esac\n"
    "  case ${1:-} in\n"
    "    d????w* | d???????w*) refuse \"others can write $where\" ;;\n"
    "    d*) [ \"$3\" = 0 ] || [ \"$3\" = \"$me\" ] || refuse \"$where is not root's\" ;;\n"
    "    *) refuse \"$where is not a folder\" ;;\n"
    "  esac\n"
    "}\n"
    "above=$root\n"
    "while [ -n \"$above\" ]; do above=${above%/*}; safe \"${above:-/}\" yes; done\n"
    "for folder in '' /usr /bin /sbin /usr/bin /usr/sbin /usr/libexec; do\n"
    "  safe \"${root}${folder:-/}\" no\n"
    "done\n"
    "copy=$(/usr/bin/mktemp -d /tmp/veltrane-uninstaller.XXXXXXXX) || exit 75\n"
    "trap '/bin/rm -rf \"$copy\"' EXIT\n"
    "printf '%s' \"$1\" > \"$copy/uninstaller\" || exit 75\n"
    "digest=$(/usr/bin/shasum -a 256 \"$copy/uninstaller\") || exit 75\n"
    "[ \"${digest%% *}\" = \"$2\" ] || refuse 'the uninstaller script is not the one of the "
    "bundle'\n"
    "shift 2\n"
    "cd /\n"
    "/usr/bin/env -i PATH=\"$root/usr/bin:$root/bin:$root/usr/sbin:$root/sbin\" \\\n"
    "  VELTRANE_MAC_ROOT=\"${root:-/}\" /bin/bash \"$copy/uninstaller\" \"$@\"\n";

} // namespace

std::vector<std::string> uninstallerOsascriptArguments(std::string_view script,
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
            std::string(script),
            std::string(digest),
            std::string(bundle)};
}

FailedRun failedRun(std::string_view standardError) {
    while (!standardError.empty() &&
           std::isspace(static_cast<unsigned char>(standardError.back()))) {
        standardError.remove_suffix(1);
    }
    const auto ends = [&](std::string_view number) {
        return standardError.ends_with(" (" + std::string(number) + ")");
    };
    if (ends("-128")) {
        return FailedRun::Cancelled;
    }
    return ends(std::to_string(removedNothingStatus)) ? FailedRun::RemovedNothing
                                                      : FailedRun::RemovedSome;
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
