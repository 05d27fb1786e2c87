#pragma once

#include "testkit/MacUnderTest.hpp"
#include "testkit/WaitUntil.hpp"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace veltrane::testing {

// One call of a stand-in tool.
struct StandInCall {
    uid_t uid = 0;
    std::string tool; // its Mac path
    std::vector<std::string> arguments;

    // Whether the tool's path or one of the arguments holds the text.
    bool mentions(std::string_view text) const;
    friend bool operator==(const StandInCall&, const StandInCall&) = default;
};

// GoogleTest shows a call as the stand-ins record it.
void PrintTo(const StandInCall& call, std::ostream* out);

// A call as the tools that this test process runs in-process make it: with its uid.
StandInCall callByThisProcess(std::string tool, std::vector<std::string> arguments);

// The calls the stand-in tools of the Mac have recorded so far, in order. A line a tool is still
// writing is left for the next reading.
std::vector<StandInCall> standInCalls(const MacUnderTest& mac);

// Whether a call that matches is recorded within `limit` (a tool started without waiting takes a
// moment).
bool standInCalled(const MacUnderTest& mac, const std::function<bool(const StandInCall&)>& matches,
                   std::chrono::milliseconds limit = patience);
bool standInCalled(const MacUnderTest& mac, const StandInCall& call,
                   std::chrono::milliseconds limit = patience);

// Whether one of the calls mentions the text.
bool anyMentions(const std::vector<StandInCall>& calls, std::string_view text);

// Forgets the calls recorded so far, as before a step whose own calls a test reads.
void forgetStandInCalls(const MacUnderTest& mac);

} // namespace veltrane::testing
