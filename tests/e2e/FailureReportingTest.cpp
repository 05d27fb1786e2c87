// Failures are told as failures, with their cause and the Mac's own paths, and what cannot be
// done is refused rather than done to something else.
#include "e2e/HostileRuns.hpp"
#include "testkit/ServiceUnderTest.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;
using namespace hostile;

// alice's Preferences folder that her own processes cannot write into: the grace period's date and
// every state the engines record fail, and each failure is logged in place of its success line.
// The run goes on, the grace period counting as over.
TEST(FailureReporting, AStateThatCannotBeWrittenIsToldAsAFailureAndTheRunGoesOn) {
    MacUnderTest mac;
    ServiceUnderTest service(mac.root());
    service.reply("primary", updateInfoReply("15.2", releasedDaysAgo(0)));
    deploy(mac, [](settings::AppSettings& settings) {
        settings.Main_Settings.front().enableEnrollmentGracePeriod = true;
    });
    const auto preferences = mac.onHost("/Users/alice/Library/Preferences");
    ASSERT_EQ(::chmod(preferences.c_str(), 0555), 0);
    const auto run = mac.run({"--check-for-updates"});
    ::chmod(preferences.c_str(), 0755);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const auto failure = [](const std::string& keys) {
        return "❌ Failed to write " + keys + " to " + alicePlist + ": Permission denied";
    };
    const std::vector<std::string> told{
        failure("EnrollmentDate"),
        failure("LastRun"),
        failure("currentMode"),
        failure("updateAvailable, updateVersion, daysRemaining"),
    };
    for (const auto& line : told) {
        EXPECT_TRUE(has(run.logLines, line)) << line;
    }
    EXPECT_FALSE(hasLineStartingWith(run.logLines, "📅 Updated lastRun in plist"));
    EXPECT_FALSE(hasLineStartingWith(run.logLines, "📊 Updated update status in plist"));
    EXPECT_FALSE(hasLineStartingWith(run.logLines, "🆕 "));
    EXPECT_TRUE(has(run.logLines, "Enforcement count: -5")) << "the grace period is over";
    EXPECT_EQ(run.logText.find(mac.root().string()), std::string::npos)
        << "messages name Mac paths";
}

// Dates that do not exist once rolled over into another date (2/31 was 3 March), and forms with
// signs or extra digits were read as numbers.
TEST(FailureReporting, DisableUpdatesUntilRefusesDatesThatDoNotExistAndUndocumentedForms) {
    if (!canRunAsRoot()) {
        GTEST_SKIP() << "--disable-updates-until needs tests that run as root";
    }
    MacUnderTest mac;
    for (const auto* date : {"2/31/30", "4/31/30", "2/29/31", "13/1/30", "7/0/30", "+7/2/30",
                             "7/-2/30", "007/2/30", "7/2/030", "7/2/02030"}) {
        SCOPED_TRACE(date);
        const auto run = mac.run({"--disable-updates-until", date}, RunAs::Root);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.standardError, "❌ Could not parse date '" + std::string(date) +
                                         "'. Use M/d/yy, MM/dd/yy, M/d/yyyy, or MM/dd/yyyy "
                                         "(e.g. 7/2/26 or 07/02/2026).\n");
        EXPECT_FALSE(mac.file(alicePlist));
    }
}

// Without an entry in the user database a process has no home folder; an empty one put the
// defaults where an installer package puts managed settings.
TEST(FailureReporting, AProcessUserTheDatabaseLacksGetsAClearFailureAndNoFile) {
    if (!canRunAsRoot()) {
        GTEST_SKIP() << "running as a uid the database lacks needs tests that run as root";
    }
    MacUnderTest mac;
    // Writable for the test, so that a write there would show.
    fs::permissions(mac.onHost("/Library/Preferences"), fs::perms::all);
    const auto run = mac.run({"--check-for-updates"}, RunAs::UnknownUser);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "❌ Settings plist not found. Cannot run update check.\n");
    EXPECT_TRUE(has(run.logLines, "❌ Failed to write default plist: the process's user is not in "
                                  "the user database, so it has no home folder"));
    EXPECT_FALSE(mac.file(systemSettings));
    EXPECT_TRUE(fs::is_empty(mac.onHost("/Library/Preferences")));
}

} // namespace
} // namespace veltrane::testing
