#pragma once

#include "agent/AgentServices.hpp"
#include "engine/SelfUpdateCheck.hpp"
#include "platform/PlatformFwd.hpp"

namespace veltrane::agent::ui {

// Runs the menu-bar agent until it quits; its exit status. A run still going at the end is not
// waited for: the process ends at once, its log complete.
int runAgent(const platform::Platform& mac, int argc, char** argv,
             const AgentCollaborators& collaborators);

// Shows the result window of an update check of the application's own until it is closed, when
// the user's session has a display; else nothing.
int showSelfUpdateResult(const platform::Platform& mac, int argc, char** argv,
                         const engine::SelfUpdateResult& result);

} // namespace veltrane::agent::ui
