#pragma once

#include "platform/PlatformFwd.hpp"

namespace veltrane::agent {

// Starts a shell that opens the running bundle 3 seconds later, so that a new instance starts
// once the caller has ended this one (ending it is the caller's business), and hands this agent's
// lock over to it, so that an end that comes late does not turn it away. Not waited for. Whether
// the shell started (a failure is logged).
bool relaunchApp(const platform::Platform& mac);

} // namespace veltrane::agent
