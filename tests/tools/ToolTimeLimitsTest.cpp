#include "engine/ToolTimeLimits.hpp"

#include "platform/Processes.hpp"
#include "platform/SystemTools.hpp"
#include "support/MemberTuple.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "tools/InstallerPackage.hpp"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace veltrane::tools {
namespace {

using namespace std::chrono_literals;

// A full macOS installer of some 15 GB over a link of 20 Mbit/s.
constexpr std::chrono::seconds installerOverASlowLink{15'000'000'000LL * 8 / 20'000'000};

// Each limit leaves its tools what they need on a slow or loaded Mac, and ends a hung one before
// the person or the check has waited past reason. The simulated Mac shortens every limit, so
// that only this test sees the limits themselves.
TEST(ToolTimeLimits, EachLeavesItsToolsWhatTheyNeed) {
    const struct {
        const char* tools;
        std::chrono::milliseconds limit;
        std::chrono::milliseconds needs;
        std::chrono::milliseconds atMost;
    } limits[] = {
        {"seedutil, pgrep, launchctl, killall and open, which answer at once",
         platform::systemToolTimeLimit, 5s, 1min},
        {"softwareupdate's listings, which ask Apple's catalog over the network",
         engine::softwareupdateListingTimeLimit, 2min, 15min},
        {"the administrator's commands, as long as a listing",
         engine::administratorCommandTimeLimit, engine::softwareupdateListingTimeLimit, 15min},
        {"the download of a full installer", engine::installerDownloadTimeLimit,
         installerOverASlowLink, 12h},
        {"pkgbuild, which packs a few small files", pkgbuildTimeLimit, 30s, 10min},
    };
    for (const auto& [tools, limit, needs, atMost] : limits) {
        EXPECT_GE(limit, needs) << tools;
        EXPECT_LE(limit, atMost) << tools;
    }
}

// Every system tool the program starts is where the simulated Mac has it, as a Mac has it.
TEST(SystemTools, EachIsWhereTheMacHasIt) {
    const testing::MacWithStandIns mac;
    std::apply(
        [&](const auto*... path) {
            const auto isThere = [&](const char* tool) {
                EXPECT_TRUE(std::filesystem::exists(mac.onHost(tool))) << tool;
            };
            (isThere(path), ...);
        },
        membersOf(platform::systemTool));
}

} // namespace
} // namespace veltrane::tools
