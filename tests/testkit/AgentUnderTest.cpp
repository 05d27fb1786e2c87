#include "testkit/AgentUnderTest.hpp"

#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <thread>
#include <unistd.h>

namespace veltrane::testing {
namespace {

const std::string logFile = "/private/var/log/com.dorvik.veltrane.log";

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
    // A home and a runtime folder of the user's own, for what Qt and fontconfig keep.
    const auto home = scratch_.path() / "home";
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    const bool drop = canRunAsRoot();
    if (drop) {
        for (const auto& folder : {scratch_.path(), home, home / "runtime"}) {
            (void)::chown(folder.c_str(), mac_.userUid(), mac_.userUid());
        }
    }
    std::vector<std::string> argv{
        mac_.onHost("/Applications/Veltrane.app/Contents/MacOS/Veltrane").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // In a sanitized build, LeakSanitizer at the agent's own end reports the system's D-Bus
    // library, which Qt loads for a real display, and trips over its threads; the agent's code is
    // checked for leaks by the offscreen tests.
    std::vector<std::string> env{"PATH=/usr/bin:/bin", "HOME=" + home.string(),
                                 "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                                 "ASAN_OPTIONS=detect_leaks=0"};
    env.insert(env.end(), session.begin(), session.end());
    process_ = std::make_unique<ChildProcess>(
        ChildProcess::Start{.argv = argv,
                            .env = env,
                            .output = scratch_.path() / "output",
                            .dropTo = drop ? std::optional(mac_.userUid()) : std::nullopt});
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
