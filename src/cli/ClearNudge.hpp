#pragma once

#include "cli/CommandOutput.hpp"

namespace veltrane::cli {

// --clear-nudge, for a caller that has already required root: stops the console user's Nudge
// processes and unloads Nudge's LaunchAgent in that user's session, leaving its file in place.
// Returns the exit status: 1 when nobody is logged in or a tool could not do its part.
int clearNudge(const CommandContext& context);

} // namespace veltrane::cli
