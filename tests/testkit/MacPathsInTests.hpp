#pragma once

#include <string>

// Mac paths that the tests of the simulated Mac keep meeting: the bundle's outside applications,
// the system's seed tool and the simulated user's files.
namespace veltrane::testing::mac_path {

inline const std::string notifier = "/Applications/Veltrane.app/Contents/Resources/"
                                    "Veltrane Notifier.app/Contents/MacOS/Veltrane Notifier";
inline const std::string nudge =
    "/Applications/Veltrane.app/Contents/Resources/Nudge.app/Contents/MacOS/Nudge";
inline const std::string seedutil =
    "/System/Library/PrivateFrameworks/Seeding.framework/Versions/A/Resources/seedutil";
inline const std::string aliceRuntimePlist =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane-runtime.plist";
inline const std::string aliceNudgeJSON =
    "/Users/alice/Library/Preferences/com.github.macadmins.Nudge.json";
inline const std::string aliceLaunchAgent =
    "/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist";
inline const std::string aliceNudgeAgent =
    "/Users/alice/Library/LaunchAgents/com.github.macadmins.Nudge.plist";

} // namespace veltrane::testing::mac_path
