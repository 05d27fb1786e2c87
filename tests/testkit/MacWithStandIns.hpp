#pragma once

#include "testkit/InProcessMac.hpp"
#include "testkit/MacUnderTest.hpp"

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
    std::filesystem::path onHost(std::string_view macPath) const { return made_.onHost(macPath); }
    uid_t userUid() const { return made_.userUid(); }

    // How the stand-in `tool` answers a call whose first argument is `key`.
    void answer(std::string_view tool, std::string_view key, std::string_view standardOutput,
                std::string_view standardError = "", int status = 0) const;
    // The calls of the stand-ins so far, one line each: "uid=N <tool's Mac path> <arguments>".
    // In-process, the tools run as this test process does (see callerUid).
    std::vector<std::string> calls() const;

    FakeClock clock;
    MemoryLog log;
    FakeHttpClient http;

private:
    MacUnderTest made_;
    platform::simulated::SimulatedMac mac_;
};

// "uid=N " for the tools this test process runs, as the stand-ins record it.
std::string callerUid();

} // namespace veltrane::testing
