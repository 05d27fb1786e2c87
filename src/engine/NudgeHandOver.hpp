#pragma once

#include "engine/RunGates.hpp"
#include "platform/PlatformFwd.hpp"
#include "platform/Processes.hpp"
#include "plist/Value.hpp"
#include "settings/SettingsTree.hpp"
#include "support/LogTag.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace veltrane::engine {

// The absolute text of the file URL of a path: "file:///Users/a%20b/x.json".
std::string fileURLText(std::string_view path);

// Nudge's arguments, the same for the direct start and the LaunchAgent.
std::vector<std::string> nudgeArguments(const std::string& configurationURL);

// The per-user LaunchAgent that starts Nudge at load and again every interval.
plist::Dictionary nudgeLaunchAgent(const std::string& nudgeExecutable,
                                   const std::string& configurationURL, std::int64_t startInterval);

// Writes Nudge's configuration for the target into the process user's Preferences, whole or not
// at all.
Expected<Done> writeNudgeJSON(const platform::Platform& mac, const settings::AppSettings& settings,
                              const std::string& targetVersion, const std::string& enforcementDate);

// Writes Nudge's configuration for the target into the process user's Preferences and starts
// Nudge without waiting, unless it already runs for the user; a failed write starts nothing.
void writeNudgeJSONAndLaunch(const platform::Platform& mac, const settings::AppSettings& settings,
                             const RunUser& user, const std::string& targetVersion,
                             const std::string& enforcementDate);

// The start of Nudge on its configuration file in the process user's Preferences; without a time
// limit, as Nudge stays to remind the person.
platform::ProcessRequest nudgeStart(const platform::Platform& mac);

// Writes the Nudge LaunchAgent into the user's LaunchAgents folder (created when missing) and
// loads it without waiting; returns its path, or none when it could not be written, which is
// logged, and nothing is loaded. The configuration file is the caller's to write first. Log lines
// carry the engine's tag.
[[nodiscard]] std::optional<std::string>
installNudgeLaunchAgent(const platform::Platform& mac, const settings::AppSettings& settings,
                        std::string_view user, LogTag tag = minorTag);

// Starts the unload of the process user's Nudge LaunchAgent when its file exists, without
// waiting; the file stays. Whether the unload was started.
[[nodiscard]] bool startNudgeLaunchAgentUnload(const platform::Platform& mac,
                                               LogTag tag = minorTag);

// Whether a process named Nudge (in any letter case) runs for the user id; false, with a log
// line, when pgrep cannot run or outlasts its limit.
[[nodiscard]] bool isNudgeRunning(const platform::Platform& mac, uid_t uid, LogTag tag = minorTag);

} // namespace veltrane::engine
