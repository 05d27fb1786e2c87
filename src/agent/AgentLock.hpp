#pragma once

#include "platform/Files.hpp"
#include "platform/PlatformFwd.hpp"

#include <optional>

namespace veltrane::agent {

// One agent per user: the agent holds an advisory lock on a file in its user's Preferences folder,
// reached from the home without following a link, for the life of its process; the system lets
// go of it however the process ends.
struct AgentLock {
    // None when the lock could not be taken at all (logged): the agent runs without it, as a Mac
    // without its agent would be worse off than one with two.
    std::optional<platform::FileLock> held;
    // Another agent of the user holds it (logged): this one is to end at once.
    bool anotherAgentRuns = false;
};

// Takes the lock without waiting for it.
AgentLock claimAgentLock(const platform::Platform& mac);

// For an agent that is ending and has started the one to take its place: the lock file is
// removed, so that the successor takes a lock of its own even while this process, ending late,
// still holds the old one.
void handOverAgentLock(const platform::Platform& mac);

} // namespace veltrane::agent
