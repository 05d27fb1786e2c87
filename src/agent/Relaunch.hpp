#pragma once

#include "platform/Platform.hpp"

namespace veltrane::agent {

// Starts a shell that opens the running bundle 3 seconds later, so that a new instance starts
// once the caller has ended this one (ending it is the caller's business). Not waited for.
void relaunchApp(const platform::Platform& mac);

} // namespace veltrane::agent
