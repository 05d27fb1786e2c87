#pragma once

#include "testkit/WaitUntil.hpp"

#include <chrono>
#include <filesystem>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace veltrane::testing {

// A stand-in tool of a simulated Mac whose every call waits for the test's answer, as the
// notifier's dialog waits for the person: the call records its process id, then waits on a FIFO
// that the test writes, never on time. Going, this object answers the calls still waiting
// ("Later...", status 2) and kills any call that is still there.
class StandInAwaitingAnswer {
public:
    // `tool` is the name of the stand-in's answers folder ("Veltrane Notifier").
    StandInAwaitingAnswer(const std::filesystem::path& root, std::string_view tool);
    ~StandInAwaitingAnswer();
    StandInAwaitingAnswer(const StandInAwaitingAnswer&) = delete;
    StandInAwaitingAnswer& operator=(const StandInAwaitingAnswer&) = delete;

    // The process ids of the calls so far, once there are at least `count`; fewer after the
    // limit.
    std::vector<pid_t> calls(std::size_t count = 0,
                             std::chrono::milliseconds limit = patience) const;
    // Of those, the ones whose process still runs.
    std::vector<pid_t> waiting() const;

private:
    std::filesystem::path answers_;
};

} // namespace veltrane::testing
