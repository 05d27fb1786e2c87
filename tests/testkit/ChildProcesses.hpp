#pragma once

#include "testkit/WaitUntil.hpp"

#include <chrono>
#include <string_view>
#include <sys/types.h>

namespace veltrane::testing {

// Whether this process has a child, running or not yet reaped.
bool hasChildProcess();

// Waits until this process has no child (the children started without waiting have ended and
// been reaped), at most `limit`; false when one is still there.
bool childProcessesEnded(std::chrono::milliseconds limit = patience);

// Waits until no process of the machine, whoever its parent, has `text` in its command line (a
// simulated Mac's root names its stand-ins' processes), at most `limit`; false when one is still
// there.
bool processesNamingEnded(std::string_view text, std::chrono::milliseconds limit = patience);

// Whether the process runs: neither gone nor a zombie that its parent has yet to reap.
bool processRunning(pid_t pid);

// Waits until no process of the group runs (zombies count as ended), at most `limit`; false when
// one still runs.
bool processGroupEnded(pid_t group, std::chrono::milliseconds limit);

} // namespace veltrane::testing
