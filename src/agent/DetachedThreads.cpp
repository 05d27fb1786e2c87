#include "agent/DetachedThreads.hpp"

#include "platform/IdleMemory.hpp"

#include <thread>

namespace veltrane::agent {

void DetachedThreads::run(std::function<void()> job) {
    ++*running_;
    try {
        std::thread([job = std::move(job), running = running_]() mutable {
            job();
            job = nullptr; // what the job held is freed before the memory goes back
            --*running;
            // A check's replies, documents and libraries' buffers are freed by now, and the
            // libraries it loaded wait for the next check; an idle agent would otherwise keep
            // their pages.
            platform::returnIdleMemory();
        }).detach();
    } catch (...) {
        // No thread: the job will not run, and quitting must not wait for it.
        --*running_;
        throw;
    }
}

} // namespace veltrane::agent
