#pragma once

#include "testkit/StandInCalls.hpp"

#include <sys/types.h>
#include <vector>

namespace veltrane::testing {

// What this process asks launchctl of the user's LaunchAgent: nothing, to bootstrap it into the
// user's session, or to boot it out.
enum class Launchctl { None, Bootstrap, Bootout };

// The stand-in's record of that, for the user of that uid.
std::vector<StandInCall> launchctlCalls(uid_t user, Launchctl asked);

} // namespace veltrane::testing
