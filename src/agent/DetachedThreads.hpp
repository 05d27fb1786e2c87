#pragma once

#include "agent/AgentLoop.hpp"

#include <atomic>
#include <memory>

namespace veltrane::agent {

// Each job on a thread of its own that nobody joins: an update check may wait minutes on a
// dialog, and quitting must not wait for it. The process ends without destroying what a job
// still uses (see busy()). When no thread can start, run() throws as std::thread does, and the
// job counts as none.
class DetachedThreads final : public BackgroundRunner {
public:
    void run(std::function<void()> job) override;
    bool busy() const override { return *running_ > 0; }

private:
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace veltrane::agent
