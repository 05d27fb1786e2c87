#include "testkit/StandInAwaitingAnswer.hpp"

#include "testkit/ChildProcesses.hpp"
#include "testkit/StandInAnswers.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane::testing {
namespace {

// The stand-in runs it, from the tool's answers folder, in place of an answer of its own.
constexpr const char* act = R"(#!/bin/bash
answers=${0%/act}
echo $$ >> "$answers/held.pids"
read -r status < "$answers/held.fifo" || status=2
exit "$status"
)";

} // namespace

StandInAwaitingAnswer::StandInAwaitingAnswer(const std::filesystem::path& root,
                                             std::string_view tool)
    : answers_(standInAnswers(root, tool)) {
    std::filesystem::create_directories(answers_);
    writeFile(answers_ / "held.pids", "");
    ::mkfifo((answers_ / "held.fifo").c_str(), 0666);
    // The program under test may run as the simulated user.
    ::chmod((answers_ / "held.pids").c_str(), 0666);
    ::chmod((answers_ / "held.fifo").c_str(), 0666);
    writeStandInAct(root, tool, act);
}

StandInAwaitingAnswer::~StandInAwaitingAnswer() {
    // Each open for writing meets the calls that wait in their read; a FIFO without one refuses.
    for (int answered = 0; answered < 100; ++answered) {
        const int fifo = ::open((answers_ / "held.fifo").c_str(), O_WRONLY | O_NONBLOCK);
        if (fifo < 0) {
            break;
        }
        [[maybe_unused]] const auto written = ::write(fifo, "2\n", 2);
        ::close(fifo);
    }
    for (const auto pid : waiting()) {
        ::kill(pid, SIGKILL);
    }
    std::filesystem::remove(answers_ / "act");
}

std::vector<pid_t> StandInAwaitingAnswer::calls(std::size_t count,
                                                std::chrono::milliseconds limit) const {
    return processIdsIn(answers_ / "held.pids", count, limit);
}

std::vector<pid_t> StandInAwaitingAnswer::waiting() const {
    auto pids = calls();
    std::erase_if(pids, [](pid_t pid) { return !processRunning(pid); });
    return pids;
}

} // namespace veltrane::testing
