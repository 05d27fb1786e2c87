#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace veltrane::agent {

// A timer of the agent's main loop; destroying it stops it, also from inside its own tick.
class Timer {
public:
    virtual ~Timer() = default;
};

// The agent's main thread as its rules see it: the window side drives it with its event loop,
// tests with a clock of their own.
class AgentLoop {
public:
    virtual ~AgentLoop() = default;
    // Runs the work on the main thread on a later turn of the loop. Callable from any thread.
    virtual void post(std::function<void()> work) = 0;
    // Main thread only: the tick runs on the main thread after the interval, and then again
    // every interval when it repeats, until the timer is destroyed.
    virtual std::unique_ptr<Timer> startTimer(std::chrono::milliseconds interval, bool repeats,
                                              std::function<void()> tick) = 0;
};

// Where the agent's long work runs, off the main thread.
class BackgroundRunner {
public:
    virtual ~BackgroundRunner() = default;
    virtual void run(std::function<void()> job) = 0;
    // Whether a job is still running.
    virtual bool busy() const = 0;
};

} // namespace veltrane::agent
