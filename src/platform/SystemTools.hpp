#pragma once

namespace veltrane::platform {

// Where the Mac keeps the system tools that this program starts, each by this path alone.
struct SystemTools {
    const char* softwareupdate = "/usr/sbin/softwareupdate";
    const char* seedutil =
        "/System/Library/PrivateFrameworks/Seeding.framework/Versions/A/Resources/seedutil";
    const char* launchctl = "/bin/launchctl";
    const char* pgrep = "/usr/bin/pgrep";
    const char* killall = "/usr/bin/killall";
    const char* open = "/usr/bin/open";
    const char* osascript = "/usr/bin/osascript";
    const char* pkgbuild = "/usr/bin/pkgbuild";
    const char* zsh = "/bin/zsh";
    const char* sh = "/bin/sh";
};
inline constexpr SystemTools systemTool{};

} // namespace veltrane::platform
