#pragma once

#include "testkit/WaitUntil.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veltrane::testing {

// A program started in the background for a test, ended (SIGTERM, then SIGKILL) with this object.
class ChildProcess {
public:
    struct Start {
        std::vector<std::string> argv;                 // argv[0] is the program's path
        std::optional<std::vector<std::string>> env{}; // none: this process's own
        std::filesystem::path output = "/dev/null";    // standard output, written anew
        std::optional<std::filesystem::path> error{};  // standard error; none: with the output
        std::optional<uid_t> dropTo{};                 // run as this uid (and gid)
        int keepOpen = -1;                             // a descriptor the child inherits
    };
    explicit ChildProcess(const Start& start);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    // Waits, at most the limit, until it ends: its exit status, -1 for a signal; none while it
    // still runs.
    std::optional<int> waitFor(std::chrono::milliseconds limit);
    // Sends SIGTERM and waits, at most the limit, then kills; the exit status, -1 for a signal.
    int stop(std::chrono::milliseconds limit = patience);
    // Sends SIGKILL, as a crash would end it, so that nothing of its own runs, and waits for the
    // end; the exit status, -1 when the signal ended it.
    int kill();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// Runs a command line through /bin/sh to its end; its standard output.
std::string shellOutput(const std::string& command);

} // namespace veltrane::testing
