/*
 * Runs the README's hand-run shell block as root, as an administrator would paste it, and checks
 * what it leaves behind. `handRunBlock` pulls the block's lines out of the README. The test then
 * drops the build line, points each bundle path at this build's bundle, and appends a line that
 * records the simulated Mac's folder. The script runs under bash with a scratch home.
 * `EndsItsProcessGroup` ends whatever the script left running, and the test checks the screenshot,
 * the log and the runtime plist.
 */
#include "plist/Codec.hpp"
#include "testkit/ChildProcesses.hpp"
#include "testkit/DisplayUnderTest.hpp"
#include "testkit/ReadmeTables.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

const std::string buildLine = "scripts/install-deps && scripts/build build";

// The lines of the README's hand-run block: the code block after its marker.
std::vector<std::string> handRunBlock() {
    // `marked` turns on at the marker comment and `inside` at the first "```sh" after it;
    // collecting stops at the next "```". `inside` is updated after the push, which keeps the
    // opening fence out of the result. `marked` is updated last, so the marker line cannot itself
    // open the block. No marker or no fence gives an empty vector.
    std::istringstream readme(readmeText());
    std::vector<std::string> lines;
    bool marked = false;
    bool inside = false;
    for (std::string line; std::getline(readme, line);) {
        if (inside && line == "```") {
            break;
        }
        if (inside) {
            lines.push_back(line);
        }
        inside = inside || (marked && line == "```sh");
        marked = marked || line.starts_with("<!-- hand-run block");
    }
    return lines;
}

// Everything the block leaves running is in the shell's process group.
struct EndsItsProcessGroup {
    pid_t group;
    // The negative pid signals every process in the group. After SIGTERM the group gets ten
    // seconds before SIGKILL. As a destructor, this also runs when an assertion ends the test
    // early.
    ~EndsItsProcessGroup() {
        ::kill(-group, SIGTERM);
        if (!processGroupEnded(group, 10s)) {
            ::kill(-group, SIGKILL);
        }
    }
};

uid_t ownerOf(const std::filesystem::path& file) {
    struct stat status {};
    // Gives (uid_t)-1 when stat fails.
    return ::stat(file.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
}

// The block as an administrator pastes it, on a build that ctest has made already: its first
// line, which builds, is left out and its bundle is this build's.
TEST(Readme, TheHandRunBlockShowsTheMenuOfAMacPastItsDeadline) {
    if (!DisplayUnderTest::available() || ::getuid() != 0) {
        GTEST_SKIP() << "needs root, Xvfb, trayer, xdotool and ImageMagick";
    }
    const auto block = handRunBlock();
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(block.front().starts_with(buildLine)) << block.front();
    std::string script = "cd '" + std::string(VELTRANE_SOURCE_DIR) + "'\n";
    // Starting at the second line leaves out the build step that ctest has already done.
    for (auto line = std::next(block.begin()); line != block.end(); ++line) {
        std::string command = *line;
        const std::string_view bundle = "build/Veltrane.app";
        // The next search starts past the inserted text, so a bundle directory that itself
        // contains "build/Veltrane.app" is not replaced again and the loop ends.
        for (auto at = command.find(bundle); at != std::string::npos;
             at = command.find(bundle, at + std::string_view(VELTRANE_BUNDLE_DIR).size())) {
            command.replace(at, bundle.size(), VELTRANE_BUNDLE_DIR);
        }
        script += command + "\n";
    }
    const TemporaryFolder scratch;
    std::filesystem::permissions(scratch.path(), std::filesystem::perms::owner_all |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_read |
                                                     std::filesystem::perms::others_exec);
    // The block is expected to set `mac`. With -u, bash fails if it is unset, and the test reads
    // the Mac's folder from this file.
    script += "printf '%s' \"$mac\" > '" + (scratch.path() / "mac").string() + "'\n";

    // -e stops the script at its first failing command, and the environment holds only the
    // variables listed here.
    ChildProcess shell({.argv = {"/bin/bash", "-euc", script},
                        .env = std::vector<std::string>{"PATH=/usr/sbin:/usr/bin:/sbin:/bin",
                                                        "HOME=" + scratch.path().string(),
                                                        "TMPDIR=" + scratch.path().string(),
                                                        "ASAN_OPTIONS=detect_leaks=0"},
                        .output = scratch.path() / "output"});
    const EndsItsProcessGroup ends{shell.pid()};
    const auto status = shell.waitFor(patience);
    ASSERT_EQ(status, 0) << readText(scratch.path() / "output");

    const std::filesystem::path mac = readText(scratch.path() / "mac");
    const std::filesystem::path screenshot = mac.string() + ".png";
    const int tray = DisplayUnderTest::trayHeight;
    EXPECT_TRUE(DisplayUnderTest::drawsSomething(
        screenshot, {DisplayUnderTest::width - 160, tray + 8, 150, 60}));
    const auto log = readText(mac / "private/var/log/com.dorvik.veltrane.log");
    EXPECT_NE(log.find("✅ Terms of Service agreed"), std::string::npos) << log;
    // What the agent's check found at the Mac's service, in its user's state.
    const auto runtime = mac / "Users/alice/Library/Preferences/com.dorvik.veltrane-runtime.plist";
    // The block runs as root, yet the runtime plist must belong to the same uid as the user's home
    // folder.
    EXPECT_EQ(ownerOf(runtime), ownerOf(mac / "Users/alice"));
    const auto state = plist::parseDictionary(readText(runtime));
    ASSERT_TRUE(state) << readText(runtime);
    EXPECT_EQ(state->at("updateVersion"), plist::Value("15.2"));
    EXPECT_EQ(state->at("updateAvailable"), plist::Value(true));
    EXPECT_EQ(state->at("daysRemaining"), plist::Value(3));
}

} // namespace
} // namespace veltrane::testing
