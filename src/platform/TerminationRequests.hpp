#pragma once

#include "platform/FileDescriptor.hpp"

#include <array>
#include <csignal>
#include <functional>
#include <thread>

namespace veltrane::platform {

// While it lives, a request to end this process (SIGTERM, as launchd's bootout and kill send it,
// SIGINT or SIGHUP) does not end it at once: `requested` runs, once, on a thread of its own, with
// the signal, so that the process ends its work first; one the process was started to ignore
// stays ignored. Once it is gone, those signals act as they did before. One at a time per process.
class TerminationRequests {
public:
    explicit TerminationRequests(std::function<void(int signal)> requested);
    ~TerminationRequests();
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

private:
    static constexpr std::array signals_{SIGTERM, SIGINT, SIGHUP};
    FileDescriptor read_;
    FileDescriptor write_;
    std::array<struct sigaction, signals_.size()> previous_{};
    std::thread waiter_;
};

// Ends this process as the signal's default action does, for a process that was asked to end and
// has ended its work.
[[noreturn]] void endBySignal(int signal);

} // namespace veltrane::platform
