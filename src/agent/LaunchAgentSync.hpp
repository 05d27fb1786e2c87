#pragma once

#include "agent/UserLaunchAgent.hpp"
#include "platform/PlatformFwd.hpp"

namespace veltrane::agent {

// The agent's periodic rule, on settings read afresh: the per-user LaunchAgent goes while a
// system-level one is there, else it follows enableVeltraneLaunchAgent. Settings that are missing
// or do not decode leave it as it is.
void syncVeltraneLaunchAgent(const platform::Platform& mac, const UserLaunchAgent& agent);

// The same rule on a switch the caller holds (the Settings window's save): a system-level
// LaunchAgent forces the per-user one out, else it follows `enabled`. False when it was forced.
[[nodiscard]] bool syncVeltraneLaunchAgent(const platform::Platform& mac,
                                           const UserLaunchAgent& agent, bool enabled);

} // namespace veltrane::agent
