#pragma once

#include "cli/CommandOutput.hpp"

#include <chrono>

namespace veltrane::cli {

inline constexpr std::chrono::seconds commandLineCheckTimeLimit{120};

// --check-for-updates: the agent's update check without its interface, for MDM scripts and the
// headless launch agent. Loads the settings, needs a console user, keeps that user's enrollment
// grace period, then runs the engines, and waits for the gate and the engines at most
// `timeLimit`. Returns the exit status: 0, or 1 without usable settings, when no address of the
// update-information service gave an answer, or when the check throws (each logged and said on
// standard error); a check that a gate held (a beta release, the login window, a grace period) is
// a success. A check that outlasts the wait ends the process with 2, and the tools it waits for
// with it.
int checkForUpdates(const CommandContext& context,
                    std::chrono::seconds timeLimit = commandLineCheckTimeLimit);

} // namespace veltrane::cli
