#pragma once

#include "testkit/WaitUntil.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace veltrane::testing {

// Whether this process has a child, running or not yet reaped.
bool hasChildProcess();

// Waits until this process has no child (the children started without waiting have ended and
// been reaped), at most `limit`; false when one is still there.
bool childProcessesEnded(std::chrono::milliseconds limit = patience);

// The processes of the machine that run, whoever their parent, with `text` in their command line,
// whose arguments are separated by NUL characters (a simulated Mac's root names its stand-ins'
// processes).
std::vector<pid_t> processesNaming(std::string_view text);

// Waits until no process of the machine, whoever its parent, has `text` in its command line, at
// most `limit`; false when one is still there.
bool processesNamingEnded(std::string_view text, std::chrono::milliseconds limit = patience);

// The process ids that the file lists, one a line, once there are at least `count`; fewer after
// the limit.
std::vector<pid_t> processIdsIn(const std::filesystem::path& file, std::size_t count,
                                std::chrono::milliseconds limit);

// Whether the process runs: neither gone nor a zombie that its parent has yet to reap.
bool processRunning(pid_t pid);

// Waits until no process of the group runs (zombies count as ended), at most `limit`; false when
// one still runs.
bool processGroupEnded(pid_t group, std::chrono::milliseconds limit);

} // namespace veltrane::testing
