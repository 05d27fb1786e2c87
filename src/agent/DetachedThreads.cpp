#include "agent/DetachedThreads.hpp"

#include <thread>

namespace veltrane::agent {

void DetachedThreads::run(std::function<void()> job) {
    ++*running_;
    std::thread([job = std::move(job), running = running_] {
        job();
        --*running;
    }).detach();
}

} // namespace veltrane::agent
