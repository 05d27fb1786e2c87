#pragma once

#include "agent/AgentLoop.hpp"

#include <QObject>

namespace veltrane::agent::ui {

// The agent's main loop over Qt's: posted work and timers run on the thread of `context`, the
// main thread, while its event loop runs.
class QtAgentLoop final : public AgentLoop {
public:
    explicit QtAgentLoop(QObject& context) : context_(context) {}

    void post(std::function<void()> work) override;
    std::unique_ptr<Timer> startTimer(std::chrono::milliseconds interval, bool repeats,
                                      std::function<void()> tick) override;

private:
    QObject& context_;
};

} // namespace veltrane::agent::ui
