#include "testkit/UserProcesses.hpp"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <stdexcept>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltrane::testing {
namespace {

// Forks a process that becomes the uid, when one is given, and runs `body`, which tells the
// parent once it has done its part by writing to the descriptor it is handed; the process id, or
// -1 when the body ended without telling. A child that could not become the uid tells nothing.
pid_t startTelling(std::optional<uid_t> as, const std::function<void(int tell)>& body) {
    int ready[2];
    if (::pipe(ready) != 0) {
        throw std::runtime_error("no pipe for a user's process");
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        if (as && (::setgroups(0, nullptr) != 0 || ::setgid(*as) != 0 || ::setuid(*as) != 0)) {
            ::_exit(126);
        }
        body(ready[1]);
        ::_exit(1);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool told = pid > 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!told && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return told ? pid : -1;
}

void tell(int fd) {
    [[maybe_unused]] const auto told = ::write(fd, "x", 1);
}

void end(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

LockHolder::LockHolder(const std::filesystem::path& lockFile, std::optional<uid_t> as)
    : pid_(startTelling(as, [&](int told) {
          const int fd = ::open(lockFile.c_str(), O_RDONLY | O_CREAT, 0644);
          if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
              return;
          }
          tell(told);
          ::pause();
      })) {
    if (pid_ < 0) {
        throw std::runtime_error("the lock holder could not lock " + lockFile.string());
    }
}

LockHolder::~LockHolder() {
    end(pid_);
}

bool canHoldLock(const std::filesystem::path& lockFile, uid_t as) {
    try {
        const LockHolder holder(lockFile, as);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

NameExchanger::NameExchanger(const std::filesystem::path& one, const std::filesystem::path& other,
                             uid_t as)
    : pid_(startTelling(as, [&](int told) {
          if (::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) != 0) {
              return;
          }
          tell(told);
          for (;;) {
              ::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
          }
      })) {
    if (pid_ < 0) {
        throw std::runtime_error("cannot exchange " + one.string() + " and " + other.string());
    }
}

NameExchanger::~NameExchanger() {
    end(pid_);
}

} // namespace veltrane::testing
