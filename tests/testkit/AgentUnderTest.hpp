#pragma once

#include "testkit/ChildProcess.hpp"
#include "testkit/DisplayUnderTest.hpp"
#include "testkit/MacUnderTest.hpp"
#include "testkit/WaitUntil.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::testing {

// The real executable running as the menu-bar agent on a simulated Mac, as its user, in the
// session of a display, or of Qt's offscreen platform when none is given. It ends with this object.
class AgentUnderTest {
public:
    explicit AgentUnderTest(const MacUnderTest& mac,
                            const std::vector<std::string>& arguments = {});
    AgentUnderTest(const MacUnderTest& mac, const DisplayUnderTest& display,
                   const std::vector<std::string>& arguments = {});

    // Waits until the log, since the start, holds a line that starts so; false after the limit.
    bool waitForLogLine(std::string_view start, std::chrono::milliseconds limit = patience) const;
    std::vector<std::string> logLines() const;
    std::string output() const { return readText(scratch_.path() / "output"); }
    bool running() { return process_->running(); }
    // Its exit status once it has ended by itself (-1 for a signal); none after the limit.
    std::optional<int> waitForExit(std::chrono::milliseconds limit) {
        return process_->waitFor(limit);
    }
    // SIGTERM; the exit status, -1 when a signal ended it.
    int stop() { return process_->stop(); }
    // SIGKILL: it ends without running anything of its own.
    int kill() { return process_->kill(); }

private:
    void start(std::vector<std::string> session, const std::vector<std::string>& arguments);

    const MacUnderTest& mac_;
    TemporaryFolder scratch_;
    std::size_t logStart_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

// The simulated Mac's opener as the person's session runs it: opening the application bundle, as
// the agent's relaunch does, starts the agent on the display as an AgentUnderTest starts it, as
// the user the opener runs as. The agents it opened end with this object.
class AgentOpener {
public:
    AgentOpener(const MacUnderTest& mac, const DisplayUnderTest& display);
    ~AgentOpener();
    AgentOpener(const AgentOpener&) = delete;
    AgentOpener& operator=(const AgentOpener&) = delete;

    // The process ids of the agents opened so far, once there are at least `count`; fewer after
    // the limit.
    std::vector<pid_t> opened(std::size_t count, std::chrono::milliseconds limit = patience) const;

private:
    TemporaryFolder scratch_;
    std::filesystem::path answers_;
};

} // namespace veltrane::testing
