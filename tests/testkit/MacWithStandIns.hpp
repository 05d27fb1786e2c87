#pragma once

#include "testkit/InProcessMac.hpp"
#include "testkit/MacUnderTest.hpp"
#include "testkit/StandInCalls.hpp"

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::testing {

// A Mac made by the project's own command, stand-in tools and all, for in-process tests of the
// operations that run those tools. The process acts as the simulated user or as root; time, the
// log and the network are the test's own.
class MacWithStandIns {
public:
    explicit MacWithStandIns(RunAs as = RunAs::User, std::vector<std::string> options = {});

    platform::Platform platform() { return mac_.platformWith(clock, log, http); }
    // The same, but on the real network: HTTPS through the Mac's own client and trust.
    platform::Platform platformOnTheNetwork() { return mac_.platformWith(clock, log, network_); }
    const std::filesystem::path& root() const { return made_.root(); }
    std::filesystem::path onHost(std::string_view macPath) const { return made_.onHost(macPath); }
    uid_t userUid() const { return made_.userUid(); }

    // How the stand-in `tool` answers a call whose first argument is `key`; the call makes the
    // folders `creates` (Mac paths) before it exits.
    void answer(std::string_view tool, std::string_view key, std::string_view standardOutput,
                std::string_view standardError = "", int status = 0,
                const std::vector<std::string>& creates = {}) const;
    // The stand-in `tool` waits that long before it answers a call whose first argument is `key`
    // ("default": any call), as a tool that hangs.
    void delay(std::string_view tool, std::string_view key, std::chrono::seconds wait) const;
    // The osascript stand-in runs these bash commands while "the administrator types the
    // password", as another process of the user might act meanwhile.
    void duringThePrompt(std::string_view commands) const;
    // The calls of the stand-ins so far, in order.
    std::vector<StandInCall> calls() const;
    // The same once there are at least `count` (tools started without waiting take a moment),
    // or after the tests' patience.
    std::vector<StandInCall> callsOnceThereAre(std::size_t count) const;
    // The same once every tool this process started has ended, or after the tests' patience: all
    // the calls there will be, so that a test can see that none was made.
    std::vector<StandInCall> callsOnceToolsEnded() const;

    // The simulated user's runtime state; none while there is no such file.
    std::optional<plist::Dictionary> aliceRuntimeState() const;
    bool logged(std::string_view line) const;

    FakeClock clock;
    MemoryLog log;
    FakeHttpClient http;

private:
    MacUnderTest made_;
    platform::simulated::SimulatedMac mac_;
    platform::simulated::CurlHttpClient network_;
};

} // namespace veltrane::testing
