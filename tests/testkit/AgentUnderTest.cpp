#include "testkit/AgentUnderTest.hpp"

#include "testkit/ChildProcesses.hpp"
#include "testkit/ShellWord.hpp"
#include "testkit/StandInAnswers.hpp"
#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace veltrane::testing {
namespace {

const std::string logFile = "/private/var/log/com.dorvik.veltrane.log";

// The environment of an agent of the Mac's user in the session, with a home and a runtime folder
// in `scratch` for what Qt and fontconfig keep; they are the user's when the tests run as root.
std::vector<std::string> agentEnvironment(const MacUnderTest& mac,
                                          const std::filesystem::path& scratch,
                                          const std::vector<std::string>& session) {
    const auto home = scratch / "home";
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    if (canRunAsRoot()) {
        for (const auto& folder : {scratch, home, home / "runtime"}) {
            (void)::chown(folder.c_str(), mac.userUid(), mac.userUid());
        }
    }
    // In a sanitized build, LeakSanitizer at the agent's own end reports the system's D-Bus
    // library, which Qt loads for a real display, and trips over its threads; the agent's code is
    // checked for leaks by the offscreen tests.
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "HOME=" + home.string(),
                                 "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                                 "ASAN_OPTIONS=detect_leaks=0"};
    env.insert(env.end(), session.begin(), session.end());
    return env;
}

} // namespace

AgentUnderTest::AgentUnderTest(const MacUnderTest& mac, const std::vector<std::string>& arguments)
    : mac_(mac), logStart_(readText(mac.onHost(logFile)).size()) {
    start({"QT_QPA_PLATFORM=offscreen"}, arguments);
}

AgentUnderTest::AgentUnderTest(const MacUnderTest& mac, const DisplayUnderTest& display,
                               const std::vector<std::string>& arguments)
    : mac_(mac), logStart_(readText(mac.onHost(logFile)).size()) {
    start(display.sessionEnvironment(), arguments);
}

void AgentUnderTest::start(std::vector<std::string> session,
                           const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{
        mac_.onHost("/Applications/Veltrane.app/Contents/MacOS/Veltrane").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const auto env = agentEnvironment(mac_, scratch_.path(), session);
    process_ = std::make_unique<ChildProcess>(ChildProcess::Start{
        .argv = argv,
        .env = env,
        .output = scratch_.path() / "output",
        .dropTo = canRunAsRoot() ? std::optional(mac_.userUid()) : std::nullopt});
}

std::vector<std::string> AgentUnderTest::logLines() const {
    return splitLines(readText(mac_.onHost(logFile)).substr(logStart_));
}

bool AgentUnderTest::waitForLogLine(std::string_view start, std::chrono::milliseconds limit) const {
    return waitUntil(
        [&] {
            const auto lines = logLines();
            return std::ranges::any_of(lines,
                                       [&](const auto& line) { return line.starts_with(start); });
        },
        limit, std::chrono::milliseconds(50));
}

} // namespace veltrane::testing

namespace veltrane::testing {

AgentOpener::AgentOpener(const MacUnderTest& mac, const DisplayUnderTest& display)
    : answers_(standInAnswers(mac.root(), "open")) {
    std::string env;
    for (const auto& variable :
         agentEnvironment(mac, scratch_.path(), display.sessionEnvironment())) {
        env += " " + shellWord(variable);
    }
    // The stand-in runs it from the tool's answers folder, with the Mac's root first.
    writeStandInAct(mac.root(), "open",
                    "#!/bin/bash\n"
                    "[ \"$2\" = /Applications/Veltrane.app ] || exit 0\n"
                    "echo $$ >> \"${0%/act}/opened.pids\"\n"
                    "exec env -i" +
                        env + " \"$1/Applications/Veltrane.app/Contents/MacOS/Veltrane\" > " +
                        shellWord((scratch_.path() / "output").string()) + " 2>&1\n");
    writeFile(answers_ / "opened.pids", "");
    ::chmod((answers_ / "opened.pids").c_str(), 0666);
}

AgentOpener::~AgentOpener() {
    std::filesystem::remove(answers_ / "act");
    for (const auto pid : opened(0, std::chrono::milliseconds::zero())) {
        ::kill(pid, SIGTERM);
        if (!waitUntil([pid] { return !processRunning(pid); }, std::chrono::seconds(10))) {
            ::kill(pid, SIGKILL);
        }
    }
}

std::vector<pid_t> AgentOpener::opened(std::size_t count, std::chrono::milliseconds limit) const {
    return processIdsIn(answers_ / "opened.pids", count, limit);
}

} // namespace veltrane::testing
