#pragma once

#include "platform/PlatformFwd.hpp"

namespace veltrane::entry {

// Starts the user-initiated check of the application's own updates in a child that leads a
// session of its own, so that it outlives this process, and returns at once. The child logs what
// it found and shows the result window when the user's session has a display.
void startDetachedSelfUpdateCheck(const platform::Platform& mac, int argc, char** argv);

} // namespace veltrane::entry
