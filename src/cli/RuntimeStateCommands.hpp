#pragma once

#include "cli/CommandOutput.hpp"

#include <string>
#include <string_view>

namespace veltrane::cli {

// The administrator's commands that change what the agent and the engines do next, by one key of
// the console user's runtime plist (the process user's when nobody is logged in). Each ends with
// one message: its outcome.

// Succeeds when the process has root rights; the failure names the option.
Expected<Done> requireRoot(const platform::Platform& mac, std::string_view flag);

// --disable-updates-until: root only; holds back the agent's automatic runs until 00:00:01 of
// the given future date, in the Mac's zone.
CommandOutcome disableUpdatesUntil(const platform::Platform& mac, const std::string& text);
// --resume-updates: lifts that suppression; needs no root rights.
CommandOutcome resumeUpdates(const platform::Platform& mac);
// --skip-macosversion: root only; keeps enforcement away while the target is that version.
CommandOutcome skipMacOSVersion(const platform::Platform& mac, const std::string& text);
// --remove-skip: root only; lifts the skip.
CommandOutcome removeSkip(const platform::Platform& mac);

} // namespace veltrane::cli
