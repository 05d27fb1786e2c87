#pragma once

#include "cli/CommandOutput.hpp"

namespace veltrane::cli {

// --check-for-updates: the agent's update check without its interface, for MDM scripts and the
// headless launch agent. Loads the settings, needs a console user, keeps that user's enrollment
// grace period, then runs the engines, and waits for the gate and the engines at most 120
// seconds. Returns the exit status: 0, or 1 without usable settings; a check that outlasts the
// wait ends the process with 2.
int checkForUpdates(const CommandContext& context);

} // namespace veltrane::cli
