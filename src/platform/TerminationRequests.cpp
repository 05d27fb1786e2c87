#include "platform/TerminationRequests.hpp"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace veltrane::platform {
namespace {

// Where the handler writes: the pipe of the instance that lives.
std::atomic<int> requestPipe{-1};

// A signal handler does no more than this; a full pipe drops a request that repeats one.
void tellTheWaiter(int signal) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(requestPipe.load(), &byte, 1);
    errno = saved;
}

} // namespace

TerminationRequests::TerminationRequests(std::function<void(int signal)> requested) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without a pipe the signals keep their defaults.
        return;
    }
    read_.reset(fds[0]);
    write_.reset(fds[1]);
    // The waiter blocks on its end.
    ::fcntl(read_.get(), F_SETFL, 0);
    requestPipe = write_.get();
    struct sigaction action {};
    action.sa_handler = tellTheWaiter;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < signals_.size(); ++i) {
        // One this process was started to ignore (nohup's SIGHUP) stays ignored.
        ::sigaction(signals_[i], nullptr, &previous_[i]);
        if (previous_[i].sa_handler != SIG_IGN) {
            ::sigaction(signals_[i], &action, nullptr);
        }
    }
    // A zero byte is the destructor's: no request came.
    waiter_ = std::thread([fd = read_.get(), requested = std::move(requested)] {
        unsigned char signal = 0;
        while (::read(fd, &signal, 1) < 0 && errno == EINTR) {
        }
        if (signal != 0) {
            requested(signal);
        }
    });
}

TerminationRequests::~TerminationRequests() {
    if (!waiter_.joinable()) {
        return;
    }
    for (std::size_t i = 0; i < signals_.size(); ++i) {
        ::sigaction(signals_[i], &previous_[i], nullptr);
    }
    const unsigned char none = 0;
    [[maybe_unused]] const auto written = ::write(write_.get(), &none, 1);
    waiter_.join();
    requestPipe = -1;
}

void endBySignal(int signal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

} // namespace veltrane::platform
