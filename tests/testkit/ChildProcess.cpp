/*
 * Starts a program with fork and exec in a process group of its own, with its standard streams
 * redirected, and tracks its end by polling waitpid. running() reaps the child once and caches the
 * status, which waitFor, stop and kill then read. shellOutput runs a command through popen.
 */
#include "testkit/ChildProcess.hpp"

#include "support/Expected.hpp"
#include "testkit/WaitUntil.hpp"

#include <array>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrane::testing {
namespace {

// The pointers borrow from texts, so texts must outlive their use. The trailing null ends the list
// as exec requires.
std::vector<char*> pointers(const std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (const auto& text : texts) {
        result.push_back(const_cast<char*>(text.c_str()));
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

ChildProcess::ChildProcess(const Start& start) {
    // O_CLOEXEC keeps these files out of other programs; dup2 in the child gives standard output
    // and error copies without that flag.
    constexpr int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    const int output = ::open(start.output.c_str(), flags, 0644);
    const int error = start.error ? ::open(start.error->c_str(), flags, 0644) : output;
    auto argv = pointers(start.argv);
    auto env = start.env ? pointers(*start.env) : std::vector<char*>{};
    // argv and env are built before fork so that the child only makes system calls.
    pid_ = ::fork();
    // Its own process group lets stop send SIGKILL to -pid_, reaching its descendants too.
    if (pid_ == 0) {
        ::setpgid(0, 0);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(error, STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        // Clearing FD_CLOEXEC lets that descriptor survive exec.
        if (start.keepOpen >= 0) {
            ::fcntl(start.keepOpen, F_SETFD, 0);
        }
        // Groups are dropped before the gid, and the gid before the uid, since after setuid the
        // gid can no longer change. 126 marks a failed drop.
        if (start.dropTo && (::setgroups(0, nullptr) != 0 || ::setgid(*start.dropTo) != 0 ||
                             ::setuid(*start.dropTo) != 0)) {
            ::_exit(126);
        }
        if (start.env) {
            ::execve(argv[0], argv.data(), env.data());
        } else {
            ::execv(argv[0], argv.data());
        }
        ::_exit(127);
    }
    ::close(output);
    // Avoids closing a shared descriptor twice.
    if (error != output) {
        ::close(error);
    }
    if (pid_ < 0) {
        throw std::runtime_error("cannot start " + start.argv.front());
    }
}

// What is left at a test's end is not waited for long: its verdict is in.
ChildProcess::~ChildProcess() {
    stop(std::chrono::seconds(5));
}

bool ChildProcess::running() {
    if (status_) {
        return false;
    }
    int status = 0;
    // An exit(3) caches 3; death by a signal caches -1.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds limit) {
    if (!waitUntil([this] { return !running(); }, limit, std::chrono::milliseconds(5))) {
        return std::nullopt;
    }
    return status_;
}

int ChildProcess::stop(std::chrono::milliseconds limit) {
    if (!running()) {
        return *status_;
    }
    ::kill(pid_, SIGTERM);
    if (!waitFor(limit)) {
        ::kill(-pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ignoreResult(waitFor(std::chrono::hours(1))); // SIGKILL cannot be refused
    }
    return *status_;
}

int ChildProcess::kill() {
    if (!running()) {
        return *status_;
    }
    ::kill(pid_, SIGKILL);
    ignoreResult(waitFor(std::chrono::hours(1))); // SIGKILL cannot be refused
    return *status_;
}

// pclose is the deleter; if popen fails, the output is empty.
std::string shellOutput(const std::string& command) {
    const std::unique_ptr<FILE, decltype(&::pclose)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string output;
    std::array<char, 4096> buffer{};
    while (pipe && std::fgets(buffer.data(), buffer.size(), pipe.get())) {
        output += buffer.data();
    }
    return output;
}

} // namespace veltrane::testing
