#pragma once

#include "agent/UserLaunchAgent.hpp"
#include "platform/Platform.hpp"

namespace veltrane::agent {

// The agent's periodic rule, on settings read afresh: the per-user LaunchAgent goes while a
// system-level one is there, else it follows enableVeltraneLaunchAgent. Settings that are missing
// or do not decode leave it as it is.
void syncVeltraneLaunchAgent(const platform::Platform& mac, const UserLaunchAgent& agent);

} // namespace veltrane::agent
