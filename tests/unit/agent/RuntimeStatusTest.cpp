/*
 * Checks how readRuntimeStatus turns the agent user's runtime plist into a RuntimeStatus, taking
 * each key only when it holds the expected type. The Agent fixture writes a dictionary as XML to
 * that plist's path on an in-process Mac and reads it back through the same Mac's platform, so
 * each test seeds before it reads. The cases cover a missing file, well-typed values, wrongly
 * typed or empty values, and a suppression date that shows only while it is still ahead of the
 * Mac's clock.
 */
#include "agent/RuntimeStatus.hpp"

#include "plist/Codec.hpp"
#include "plist/DateConversion.hpp"
#include "testkit/InProcessMac.hpp"
#include "testkit/MacPathsInTests.hpp"

#include <gtest/gtest.h>

namespace veltrane::agent {
namespace {

using namespace std::chrono;
using plist::Dictionary;

// mac is declared before platform because members initialize in declaration order and platform is
// taken from mac.platform().
struct Agent {
    void seed(const Dictionary& state) const {
        testing::writeFile(mac.onHost(testing::mac_path::aliceRuntimePlist),
                           plist::writeXml(plist::Value(state)));
    }
    RuntimeStatus read() const { return readRuntimeStatus(platform); }

    testing::InProcessMac mac;
    platform::Platform platform = mac.platform();
};

TEST(RuntimeStatus, NoFileReadsAsNothingRecorded) {
    const auto status = Agent().read();
    EXPECT_FALSE(status.updateAvailable);
    EXPECT_FALSE(status.isInEnrollmentGracePeriod());
    EXPECT_EQ(status.updateVersion, std::nullopt);
    EXPECT_EQ(status.daysRemaining, std::nullopt);
    EXPECT_EQ(status.softwareupdateError, std::nullopt);
    EXPECT_EQ(status.softwareupdateCheckMatch, std::nullopt);
    EXPECT_EQ(status.scheduledRunsDisabledUntil, std::nullopt);
}

// Zero and false are real values here, kept apart from absent ones, and the negative day count -4
// is read as written.
TEST(RuntimeStatus, ReadsEachKeyOfItsType) {
    Agent agent;
    agent.seed({{"updateAvailable", true},
                {"updateVersion", "enrollment"},
                {"daysRemaining", -4},
                {"softwareupdateError", 0},
                {"softwareupdateCheckMatch", false},
                {"currentMode", "major"},
                {"majorReleaseName", "Tahoe"}});
    const auto status = agent.read();
    EXPECT_TRUE(status.updateAvailable);
    EXPECT_TRUE(status.isInEnrollmentGracePeriod());
    EXPECT_EQ(status.daysRemaining, -4);
    EXPECT_EQ(status.softwareupdateError, 0);
    EXPECT_EQ(status.softwareupdateCheckMatch, false);
    EXPECT_EQ(status.currentMode, "major");
    EXPECT_EQ(status.majorReleaseName, "Tahoe");
}

// Nothing is converted: the integer 1 is not true, the number 15 is not a version, the text "3" is
// not a count, and a date written as text is not a plist date.
TEST(RuntimeStatus, ValuesOfAnotherTypeAndEmptyTextsCountAsAbsent) {
    Agent agent;
    agent.seed({{"updateAvailable", 1},
                {"updateVersion", 15},
                {"daysRemaining", "3"},
                {"softwareupdateError", true},
                {"softwareupdateCheckMatch", "false"},
                {"currentMode", ""},
                {"majorReleaseName", ""},
                {"scheduledRunsDisabledUntil", "2026-08-01T00:00:00Z"}});
    const auto status = agent.read();
    EXPECT_FALSE(status.updateAvailable);
    EXPECT_EQ(status.updateVersion, std::nullopt);
    EXPECT_EQ(status.daysRemaining, std::nullopt);
    EXPECT_EQ(status.softwareupdateError, std::nullopt);
    EXPECT_EQ(status.softwareupdateCheckMatch, std::nullopt);
    EXPECT_EQ(status.currentMode, std::nullopt);
    EXPECT_EQ(status.majorReleaseName, std::nullopt);
    EXPECT_EQ(status.scheduledRunsDisabledUntil, std::nullopt);
}

// With the clock at 2 July 08:00 and the date at 1 August 12:00, the date lies ahead and reads
// formatted as "August 1, 2026". Once the clock reaches that instant it reads as absent, yet the
// key stays in the file.
TEST(RuntimeStatus, TheSuppressionShowsOnlyWhileAheadAndStays) {
    Agent agent;
    agent.mac.clock.set(sys_days{year{2026} / 7 / 2} + 8h);
    const auto until = plist::dateAt(sys_days{year{2026} / 8 / 1} + 12h);
    agent.seed({{"scheduledRunsDisabledUntil", until}});
    EXPECT_EQ(agent.read().scheduledRunsDisabledUntil, "August 1, 2026");

    agent.mac.clock.set(sys_days{year{2026} / 8 / 1} + 12h);
    EXPECT_EQ(agent.read().scheduledRunsDisabledUntil, std::nullopt);
    const auto kept =
        plist::parse(testing::readText(agent.mac.onHost(testing::mac_path::aliceRuntimePlist)));
    EXPECT_EQ(plist::valueOf<plist::Date>(*kept->as<Dictionary>(), "scheduledRunsDisabledUntil"),
              until);
}

} // namespace
} // namespace veltrane::agent
