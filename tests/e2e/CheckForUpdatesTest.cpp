/*
 * End-to-end tests of --check-for-updates, run as root on a simulated Mac at 15.1. The
 * CheckForUpdates fixture gives each test a fresh MacUnderTest and a ServiceUnderTest rooted in
 * it. Each test deploys settings through hostile::deploy, scripts the service's reply, runs the
 * command, then checks exit status, printed text, log lines, the runtime state plist and the
 * requests the service saw. Cases cover a minor reminder, no console user, undecodable settings,
 * the enrollment grace period, Major Mode falling back, no service answering, and a hung
 * softwareupdate stopped at the Mac's time limit.
 */
#include "e2e/HostileRuns.hpp"
#include "plist/Codec.hpp"
#include "testkit/MacUnderTest.hpp"
#include "testkit/ServiceUnderTest.hpp"
#include "testkit/UpdateInfoReplies.hpp"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>

namespace veltrane::testing {
namespace {

using namespace std::chrono;
using Lines = std::vector<std::string>;

using hostile::has;
using hostile::releasedDaysAgo;
using hostile::stateAt;
using hostile::systemSettings;
// These are references to hostile's paths, so they need those objects to outlive every use. Root's
// runs leave their state at rootRuntime, while the grace-period test finds the enrollment date at
// aliceRuntime.
const std::string& aliceRuntime = hostile::alicePlist;
const std::string& rootRuntime = hostile::rootPlist;

class CheckForUpdates : public ::testing::Test {
protected:
    // gtest builds the fixture's members before SetUp, so mac and service are made even for a test
    // that is then skipped.
    void SetUp() override {
        if (!canRunAsRoot()) {
            GTEST_SKIP() << "these checks run as root: they need tests that run as root";
        }
    }

    // With no argument, an empty std::function is passed on to hostile::deploy as it is.
    void deploy(const std::function<void(settings::AppSettings&)>& change = {}) const {
        hostile::deploy(mac, change);
    }

    // service is declared after mac and reads mac.root(), so these two members must keep this
    // order.
    MacUnderTest mac{{"--system-version", "15.1"}};
    ServiceUnderTest service{mac.root()};
};

TEST_F(CheckForUpdates, AsRootItRunsTheMinorCheckToItsReminder) {
    deploy();
    // A release of today plus the 5-day deadline gives 5 days to go, which the check logs and
    // stores as -5.
    service.reply("primary", updateInfoReply("15.2", releasedDaysAgo(0))); // 5 days to go
    const auto run = mac.run({"--check-for-updates"}, RunAs::Root);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "🔍 Running update check...\n✅ Update check complete.\n");
    EXPECT_TRUE(has(run.logLines, "🚀 CLI checkForUpdates: settings loaded from " + systemSettings));
    EXPECT_TRUE(
        has(run.logLines, "ℹ️  CLI: Major mode disabled – running minor engine only."));
    EXPECT_TRUE(has(run.logLines, "Enforcement count: -5"));
    EXPECT_TRUE(has(run.logLines, "User Accepted Notification!"));
    const auto state = stateAt(mac, rootRuntime);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->at("updateVersion"), plist::Value("15.2"));
    EXPECT_EQ(state->at("daysRemaining"), plist::Value(-5));
    // Exactly one request is expected, because the primary address answered.
    EXPECT_EQ(service.requests().size(), 1u);
}

TEST_F(CheckForUpdates, NobodyAtTheConsoleMeansNoCheck) {
    // An empty console user means the check stops before it asks the service anything.
    mac.remake({"--console-user", ""});
    deploy();
    const auto run = mac.run({"--check-for-updates"}, RunAs::Root);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput,
              "ℹ️  No user is currently logged in – update check skipped.\n");
    EXPECT_TRUE(service.requests().empty());
}

// Settings that fail to decode stop the run with status 1 and the same words as a missing file.
TEST_F(CheckForUpdates, SettingsThatDoNotDecodeStopIt) {
    writeFile(mac.onHost(systemSettings), "<plist>broken");
    const auto run = mac.run({"--check-for-updates"}, RunAs::Root);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.standardError, "❌ Settings plist not found. Cannot run update check.\n");
    EXPECT_TRUE(has(run.logLines, "❌ CLI checkForUpdates: settings plist not found – aborting."));
}

TEST_F(CheckForUpdates, TheConsoleUsersGracePeriodHoldsTheCheck) {
    deploy([](settings::AppSettings& settings) {
        settings.Main_Settings.front().enableEnrollmentGracePeriod = true;
        settings.Main_Settings.front().enrollmentGracePeriodDays = 3;
    });
    const auto run = mac.run({"--check-for-updates"}, RunAs::Root);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.standardOutput,
              "🔍 Running update check...\nℹ️  Within enrollment grace period (3 "
              "day(s) remaining). Update check skipped.\n");
    // Enrolled today with a 3-day grace period gives 0 days since enrollment and a count of -3,
    // shown as 3 day(s) remaining.
    EXPECT_TRUE(has(run.logLines, "🎓 CLI checkForUpdates: days since enrollment: 0, grace period "
                                  "days: 3, count: -3"));
    EXPECT_TRUE(has(run.logLines,
                    "✅ CLI showEnrollmentNotifier: enrollment notification launched for uid " +
                        std::to_string(mac.userUid())));
    const auto state = stateAt(mac, aliceRuntime);
    ASSERT_TRUE(state);
    // Within the grace period only the enrollment date is written, and the service is never asked.
    EXPECT_EQ(state->size(), 1u) << "only the enrollment date";
    EXPECT_TRUE(state->contains("EnrollmentDate"));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(CheckForUpdates, AFailingMajorModeRunFallsBackToTheMinorCheck) {
    deploy([](settings::AppSettings& settings) {
        auto& major = settings.Major_Settings.front();
        major.enableMajorMode = true;
        major.majorVersionToEnforce = 26;
        major.enforceMajorReleaseDate = plist::Date{900'000'000};
    });
    // The service offers 15.1, the version the Mac already runs, so the fallback minor check finds
    // nothing to do.
    service.reply("primary", updateInfoReply("15.1", releasedDaysAgo(3)));
    const auto run = mac.run({"--check-for-updates"}, RunAs::Root);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(
        run.standardOutput,
        "🔍 Running update check...\n⚠️  Major engine error; minor check run as fallback.\n");
    EXPECT_TRUE(has(run.logLines,
                    "⚠️  CLI: Major engine fatal error – falling back to minor engine."));
    EXPECT_TRUE(has(run.logLines, "Mac already has the latest macOS version."));
}

// A check that no address of the service answered is a failure, said on standard error with
// status 1 (an MDM's policy then shows it), in a minor run and in the minor run after Major Mode
// alike: with the service down and with a key it refuses. The state keeps what the last answer
// left.
TEST_F(CheckForUpdates, ACheckThatNoServiceAnsweredFailsWithStatusOne) {
    const auto deployment =
        mac.onHost("/Applications/Veltrane.app/Contents/Resources/Deployment.plist");
    // served keeps the bundle's original keys. Each changeDeployment overlays its items on a fresh
    // copy of served, so a row never inherits the previous row's changes.
    const auto served = *plist::parse(readText(deployment))->as<plist::Dictionary>();
    const auto changeDeployment = [&](const plist::Dictionary& items) {
        auto keys = served;
        for (const auto& [key, value] : items) {
            keys.insert_or_assign(key, value);
        }
        writeFile(deployment, plist::writeXml(keys));
    };
    const auto majorModeOnTheTarget = [](settings::AppSettings& settings) {
        auto& major = settings.Major_Settings.front();
        major.enableMajorMode = true;
        major.majorVersionToEnforce = 15;
    };
    // Both addresses in the first row use port 1 on the local host, so both fail and the log
    // counts 2 URLs exhausted. A refused key stops the chain at the first URL.
    const struct {
        const char* name;
        plist::Dictionary deployment;
        std::function<void(settings::AppSettings&)> settings;
        std::string refusedLine;
    } cases[] = {
        {"the service down",
         {{"PrimaryServiceURL", "https://127.0.0.1:1/primary/"},
          {"FallbackServiceURL", "https://127.0.0.1:1/fallback/"}},
         {},
         "❌ All 2 API URL(s) exhausted — no result obtained"},
        {"a key the service refuses",
         {{"ServiceAppKey", "a-key-the-service-refuses"}},
         {},
         "🚫 Forbidden response from URL 1 — stopping URL chain"},
        {"a key the service refuses, after Major Mode",
         {{"ServiceAppKey", "a-key-the-service-refuses"}},
         majorModeOnTheTarget,
         "🚫 Forbidden response from URL 1 — stopping URL chain"},
    };
    // This state is written before each run and must come back unchanged, which shows a failed
    // check keeps the last answer.
    const plist::Dictionary lastAnswer{{"updateVersion", "15.2"}, {"daysRemaining", -4}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        deploy(row.settings);
        changeDeployment(row.deployment);
        hostile::putState(mac, rootRuntime, lastAnswer);
        // The service still has a good reply, so each failure comes from the changed deployment,
        // not from a missing answer.
        service.reply("primary", updateInfoReply("15.2", releasedDaysAgo(0)));
        const auto run = mac.run({"--check-for-updates"}, RunAs::Root);
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.standardOutput, "🔍 Running update check...\n");
        EXPECT_EQ(run.standardError,
                  "❌ Update check failed: no update-information service answered.\n");
        EXPECT_TRUE(has(run.logLines, row.refusedLine)) << ::testing::PrintToString(run.logLines);
        EXPECT_TRUE(has(run.logLines, "❌ CLI checkForUpdates: no update-information service "
                                      "answered – nothing was checked."));
        EXPECT_EQ(stateAt(mac, rootRuntime), lastAnswer);
    }
}

// The Mac's ToolTimeLimit caps softwareupdate, which hangs: it is stopped within seconds, and the
// check records the failed listing and ends. The check's other tools keep their limits.
TEST_F(CheckForUpdates, AHungSoftwareupdateIsStoppedAtTheMacsToolTimeLimit) {
    // As --tool-time-limit 1 --time-limited-tool /usr/sbin/softwareupdate make it, beside the
    // service already running.
    const auto machine = mac.onHost("/private/var/db/simulated-machine.plist");
    auto facts = readText(machine);
    // The offset 6 is the length of "<dict>", so both keys go in first inside the top dictionary.
    facts.insert(facts.find("<dict>") + 6, "<key>ToolTimeLimit</key><string>1</string>"
                                           "<key>TimeLimitedTool</key>"
                                           "<string>/usr/sbin/softwareupdate</string>");
    writeFile(machine, facts);
    deploy();
    // Released 8 days ago against a 5-day deadline puts the Mac 3 days past due.
    service.reply("primary", updateInfoReply("15.2", releasedDaysAgo(8))); // 3 days past
    writeFile(mac.onHost("/private/var/db/stand-ins/softwareupdate/--list.sleep"), "600");
    const auto run = mac.run({"--check-for-updates"}, RunAs::Root);
    // The stopped listing does not fail the run, which still exits 0.
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_TRUE(has(run.logLines, "⏱️  Time limit ended softwareupdate --list: "
                                  "/usr/sbin/softwareupdate did not end within 1 s and was "
                                  "stopped"))
        << ::testing::PrintToString(run.logLines);
    const auto state = stateAt(mac, rootRuntime);
    ASSERT_TRUE(state);
    // softwareupdateError set to 1 is how the state records the listing that was cut off.
    EXPECT_EQ(state->at("softwareupdateError"), plist::Value(1));
}

} // namespace
} // namespace veltrane::testing
