#include "engine/MacOSUpdaterEngine.hpp"

#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/ServiceUnderTest.hpp"
#include "testkit/UpdateInfoReplies.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace veltrane::engine {
namespace {

using namespace std::chrono;

// softwareupdate --list as it offers the update to 15.2.
constexpr const char* listingOf15_2 =
    "* Label: macOS Sequoia 15.2-24C101\n\tTitle: macOS Sequoia 15.2, Version: 15.2\n";
using plist::Dictionary;
using testing::MacWithStandIns;
using Lines = std::vector<std::string>;

// These are Mac paths. onHost turns them into the host paths that the tests write and read.
const std::string& notifier = testing::mac_path::notifier;
const std::string& nudge = testing::mac_path::nudge;
const std::string& runtimePlist = testing::mac_path::aliceRuntimePlist;
const std::string& nudgeJSON = testing::mac_path::aliceNudgeJSON;
const std::string& nudgeAgent = testing::mac_path::aliceNudgeAgent;

const std::string lastRun = "2026-07-02T08:15:00Z"; // the fake clock's
// A minor run logs this line last when it finishes without stopping at a reminder or a gate.
const std::string complete = "macOS Update Script Run is Complete!";

// The release date that makes the fake clock's day `count` days from the deadline (5 days). Day
// counts truncate toward zero, so a release ahead of the clock lies one more day ahead.
std::string releaseFor(std::int64_t count) {
    // Worked example: count 2 gives 7 days since release, so the release is 25 June. Count -7
    // gives -2, which is moved to -3 (5 July). The engine counts that part-day-ahead release back
    // as -2, and so as count -7.
    const auto sinceRelease = count + 5;
    return testing::releaseDateText(sys_days{year{2026} / 7 / 2} -
                                    days{sinceRelease >= 0 ? sinceRelease : sinceRelease - 1});
}

// Returns a copy of state with each key of more added or overwritten. It builds expected states
// that go beyond the status.
Dictionary with(Dictionary state, const Dictionary& more) {
    for (const auto& [key, value] : more) {
        state.insert_or_assign(key, value);
    }
    return state;
}
// What every run that has the service's answer writes, and the status it adds to it.
const Dictionary everyAnsweredRun{{"LastRun", lastRun}, {"currentMode", "minor"}};
// The state of a run that got the service's answer, with `days` stored as daysRemaining.
Dictionary status(bool available, const std::string& version, std::int64_t days) {
    return with(
        everyAnsweredRun,
        {{"updateAvailable", available}, {"updateVersion", version}, {"daysRemaining", days}});
}

struct MinorRun {
    explicit MinorRun(const std::string& systemVersion = "15.1")
        : mac(testing::RunAs::User, {"--system-version", systemVersion}) {
        settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
    }

    // Every https request gets this 200 answer, so all service URLs give the same target and
    // release date.
    void serviceAnswers(const std::string& version, const std::string& releaseDate) {
        mac.http.answer("https://",
                        testing::reply(200, testing::updateInfoReply(version, releaseDate)));
    }
    void run() {
        const auto platform = mac.platform();
        MacOSUpdaterEngine engine(platform, settings, output);
        engine.onStopSpinner = [this] { ++spinnerStops; };
        end = engine.runOnce();
    }
    std::optional<Dictionary> state() const { return mac.aliceRuntimeState(); }
    std::vector<std::string> toolsCalled(std::size_t atLeast = 0) const {
        std::vector<std::string> tools;
        for (const auto& call : mac.callsOnceThereAre(atLeast)) {
            // Unlike the major tests, only the tool path is kept here, not its first argument.
            tools.push_back(call.tool == notifier ? "notifier"
                            : call.tool == nudge  ? "Nudge"
                                                  : call.tool);
        }
        return tools;
    }
    bool logged(const std::string& line) const { return mac.logged(line); }

    MacWithStandIns mac;
    settings::AppSettings settings = settings::defaultSettings(plist::Date{0});
    std::ostringstream output;
    int spinnerStops = 0;
    std::optional<MinorRunEnd> end;
};

using testing::mac_path::seedutil;

TEST(MinorUpdateRun, TheTargetAgainstTheRunningSystem) {
    // Missing version parts compare as zero, so 15 equals 15.0 and 15.1.0 equals 15.1. A target
    // below the running system is recorded as "beta".
    const struct {
        const char* name;
        const char* system;
        const char* target;
        std::optional<Dictionary> state;
        std::string lastLine;
    } cases[] = {
        {"the same version", "15.1", "15.1", status(false, "none", 0),
         "Mac already has the latest macOS version."},
        {"the same version, padded", "15.1", "15.1.0", status(false, "none", 0),
         "Mac already has the latest macOS version."},
        {"a major alone", "15.0", "15", status(false, "none", 0),
         "Mac already has the latest macOS version."},
        {"an older target", "15.2", "15.1", status(false, "beta", 0),
         "Mac appears to run a newer (possibly beta) OS; quitting."},
        {"a target that does not read", "15.1", "15..1", everyAnsweredRun,
         "Invalid target macOS version from API: 15..1.0"},
    };
    for (const auto& [name, system, target, state, lastLine] : cases) {
        SCOPED_TRACE(name);
        MinorRun run(system);
        run.serviceAnswers(target, releaseFor(-7));
        // With the agent file present, each outcome that records an updateVersion also calls
        // launchctl after seedutil. An unreadable target records only LastRun and currentMode, and
        // calls seedutil alone.
        testing::writeFile(run.mac.onHost(nudgeAgent), "agent");
        run.run();
        EXPECT_EQ(run.state(), state);
        EXPECT_EQ(run.mac.log.entries().back(), lastLine);
        const bool unloads = state->contains("updateVersion");
        EXPECT_EQ(run.toolsCalled(unloads ? 2 : 1),
                  (unloads ? Lines{seedutil, "/bin/launchctl"} : Lines{seedutil}));
    }
}

TEST(MinorUpdateRun, DaysBeforeTheDeadlineRemindOnlyOnMilestones) {
    // Of these counts, only -30, -5 and -1 remind. At -31, -29 and -6 the run ends complete
    // without calling the notifier or the custom command.
    const struct {
        std::int64_t count;
        bool reminds;
    } cases[] = {{-31, false}, {-30, true}, {-29, false}, {-6, false}, {-5, true}, {-1, true}};
    for (const auto& [count, reminds] : cases) {
        SCOPED_TRACE(count);
        MinorRun run;
        run.serviceAnswers("15.2", releaseFor(count));
        run.settings.Main_Settings.front().customPendingUpdateCommand = "exit 0";
        // Exit status 2 from the notifier's -type call is read as the user choosing Later. A
        // reminding run therefore ends right after the dialog.
        run.mac.answer("Veltrane Notifier", "-type", "", "", 2);
        run.run();
        EXPECT_EQ(run.state(), status(true, "15.2", count));
        EXPECT_EQ(run.spinnerStops, reminds ? 1 : 0);
        EXPECT_EQ(run.logged("🔧 Running customPendingUpdateCommand: exit 0"), reminds);
        EXPECT_EQ(run.mac.log.entries().back(),
                  reminds ? "User Declined Notification by choosing Later! Quitting..." : complete);
        EXPECT_EQ(run.toolsCalled(), (reminds ? Lines{seedutil, "notifier"} : Lines{seedutil}));
        if (reminds) {
            const auto calls = run.mac.calls();
            // Argument 3 is the dialog's title and argument 5 its countdown, singular for one day.
            // For example, count -30 gives "30 days until the update is required."
            EXPECT_EQ(calls.back().arguments[3], "Mac Update 15.2 Available");
            EXPECT_EQ(calls.back().arguments[5], std::to_string(-count) +
                                                     (count == -1 ? " day" : " days") +
                                                     " until the update is required.");
        }
    }
}

TEST(MinorUpdateRun, WithNotificationsOffAMilestoneStillRunsTheCommandAndStopsTheSpinner) {
    MinorRun run;
    // -3 is a milestone as well. With notifications off the notifier is not called, yet the
    // command still runs and the spinner still stops once.
    run.serviceAnswers("15.2", releaseFor(-3));
    run.settings.Main_Settings.front().disableNotifications = true;
    run.settings.Main_Settings.front().customPendingUpdateCommand = "exit 0";
    run.run();
    EXPECT_EQ(run.spinnerStops, 1);
    EXPECT_TRUE(run.logged("✅ customPendingUpdateCommand completed successfully (exit 0)"));
    EXPECT_EQ(run.toolsCalled(), Lines{seedutil});
}

TEST(MinorUpdateRun, FromTheDeadlineOnTheListingDecidesWhetherNudgeComes) {
    const std::string listed = "* Label: macOS 15.2\n\tTitle: macOS Sequoia 15.2, Version: 15.2\n";
    // At count 2, past the deadline, the softwareupdate --list answer decides whether pgrep and
    // Nudge follow. A listing without 15.2 records softwareupdateCheckMatch false and goes on. An
    // empty listing or a failing tool records softwareupdateError, 0 or the exit code, and stops
    // before Nudge.
    const struct {
        const char* name;
        std::string listing;
        int status;
        Dictionary more; // beyond the status
        Lines tools;
        std::string verdictLine;
    } cases[] = {
        {"listed",
         listed,
         0,
         {},
         {seedutil, "/usr/sbin/softwareupdate", "/usr/bin/pgrep", "Nudge"},
         "✅  softwareupdate --list confirmed 15.2 is available — proceeding with enforcement"},
        {"not listed",
         "* Label: Safari\n",
         0,
         {{"softwareupdateCheckMatch", false}},
         {seedutil, "/usr/sbin/softwareupdate", "/usr/bin/pgrep", "Nudge"},
         "⚠️  softwareupdate --list did not include 15.2 — recording mismatch but continuing "
         "with "
         "enforcement"},
        {"nothing offered",
         "No new software available.\n",
         0,
         {{"softwareupdateError", 0}},
         {seedutil, "/usr/sbin/softwareupdate"},
         "⚠️  softwareupdate --list reports no updates available — skipping Nudge "
         "enforcement"},
        {"a failing tool",
         "",
         3,
         {{"softwareupdateError", 3}},
         {seedutil, "/usr/sbin/softwareupdate"},
         "⚠️  softwareupdate --list exited with error code 3 — skipping Nudge enforcement"},
    };
    for (const auto& [name, listing, status, more, tools, verdictLine] : cases) {
        SCOPED_TRACE(name);
        MinorRun run;
        run.serviceAnswers("15.2", releaseFor(2));
        run.mac.answer("softwareupdate", "--list", listing, "", status);
        run.run();
        // The structured binding named status hides the helper here, so the helper is called
        // through engine::.
        EXPECT_EQ(run.state(), with(engine::status(true, "15.2", 2), more));
        EXPECT_TRUE(run.logged(verdictLine));
        EXPECT_EQ(run.mac.log.entries().back(), complete);
        EXPECT_EQ(run.toolsCalled(tools.size()), tools);
        // The Nudge JSON exists exactly when the tools called reach past softwareupdate.
        EXPECT_EQ(std::filesystem::exists(run.mac.onHost(nudgeJSON)), tools.size() > 2);
    }
}

// The state and the Update Status attribute tell the last check's outcome only: a key that an
// earlier check left would say enforcement stopped before Nudge while Nudge runs, or the reverse.
TEST(MinorUpdateRun, EachVerificationOutcomeLeavesOnlyItsOwnKey) {
    struct Check {
        std::string listing;
        int status;
    };
    const Check listed{listingOf15_2, 0};
    const Check notListed{"* Label: Safari\n", 0};
    const Check nothingOffered{"No new software available.\n", 0};
    const Check failing{"", 3};
    const struct {
        const char* name;
        Check first;
        Check second;
        Dictionary left; // beyond the status
    } cases[] = {
        {"nothing offered, then not listed",
         nothingOffered,
         notListed,
         {{"softwareupdateCheckMatch", false}}},
        {"a failing tool, then not listed",
         failing,
         notListed,
         {{"softwareupdateCheckMatch", false}}},
        {"not listed, then nothing offered",
         notListed,
         nothingOffered,
         {{"softwareupdateError", 0}}},
        {"not listed, then a failing tool", notListed, failing, {{"softwareupdateError", 3}}},
        {"nothing offered, then listed", nothingOffered, listed, {}},
        {"not listed, then listed", notListed, listed, {}},
    };
    for (const auto& [name, first, second, left] : cases) {
        SCOPED_TRACE(name);
        MinorRun run;
        run.serviceAnswers("15.2", releaseFor(2));
        // Both runs share one Mac and its runtime plist. Answering --list again gives the second
        // run its own listing, so the state shows which key survives from the first run.
        for (const auto& check : {first, second}) {
            run.mac.answer("softwareupdate", "--list", check.listing, "", check.status);
            run.run();
        }
        EXPECT_EQ(run.state(), with(engine::status(true, "15.2", 2), left));
    }
}

TEST(MinorUpdateRun, TheDeadlineDayWithTheLaunchAgentWayAndWithoutTheCheck) {
    MinorRun run;
    // At count 0 Nudge is enforced. The exit 5 of customPastDueCommand is logged and the run goes
    // on. With the match check off, softwareupdate is never called. The agent is loaded with
    // launchctl load -w instead of Nudge being started, and its path is printed to output.
    run.serviceAnswers("15.2", releaseFor(0));
    run.settings.Main_Settings.front().enableNudgeLaunchAgent = true;
    run.settings.Main_Settings.front().disableNudgeSoftwareUpdateMatch = true;
    run.settings.Main_Settings.front().customPastDueCommand = "exit 5";
    run.run();
    EXPECT_EQ(run.state(), status(true, "15.2", 0));
    EXPECT_TRUE(run.logged("⚠️  customPastDueCommand exited with code 5"));
    EXPECT_TRUE(run.logged("ℹ️  disableNudgeSoftwareUpdateMatch is enabled — skipping "
                           "softwareupdate --list check"));
    EXPECT_TRUE(run.logged("ℹ️  Nudge JSON written — launch deferred to LaunchAgent"));
    EXPECT_EQ(run.output.str(), "LaunchAgent path: " + nudgeAgent + "\n");
    EXPECT_EQ(run.toolsCalled(2), (Lines{seedutil, "/bin/launchctl"}));
    EXPECT_EQ(run.mac.calls().back().arguments, (Lines{"load", "-w", nudgeAgent}));
    EXPECT_NE(
        testing::readText(run.mac.onHost(nudgeJSON)).find("\"requiredMinimumOSVersion\": \"15.2\""),
        std::string::npos);
}

TEST(MinorUpdateRun, NudgeIntegrationOffWritesNoConfiguration) {
    MinorRun run;
    // With integration off, the --list check still runs, but no JSON is written and neither
    // launchctl nor Nudge is called.
    run.serviceAnswers("15.2", releaseFor(4));
    run.settings.Main_Settings.front().disableNudgeIntegration = true;
    run.mac.answer("softwareupdate", "--list", listingOf15_2);
    run.run();
    EXPECT_TRUE(
        run.logged("ℹ️  disableNudgeIntegration is enabled — skipping Nudge JSON write "
                   "and LaunchAgent"));
    EXPECT_FALSE(std::filesystem::exists(run.mac.onHost(nudgeJSON)));
    EXPECT_EQ(run.toolsCalled(), (Lines{seedutil, "/usr/sbin/softwareupdate"}));
}

TEST(MinorUpdateRun, ASkippedTargetIsRecordedButNotEnforced) {
    MinorRun run;
    run.serviceAnswers("15.2", releaseFor(3));
    // A skipped version written as 15.2.0 matches target 15.2. The run records the status, keeps
    // the skip key, and calls no tool beyond seedutil.
    testing::writeFile(run.mac.onHost(runtimePlist),
                       plist::writeXml(Dictionary{{"skipmacOSVersion", "15.2.0"}}));
    run.run();
    EXPECT_EQ(run.state(), with(status(true, "15.2", 3), {{"skipmacOSVersion", "15.2.0"}}));
    EXPECT_EQ(run.mac.log.entries().back(), "⏭️  runOnce: target version 15.2 matches "
                                            "skipmacOSVersion — suppressing enforcement");
    EXPECT_EQ(run.toolsCalled(), Lines{seedutil});
}

TEST(MinorUpdateRun, InsideTheGracePeriodTheServiceIsNotAsked) {
    MinorRun run;
    run.settings.Main_Settings.front().enableEnrollmentGracePeriod = true;
    run.settings.Main_Settings.front().enrollmentGracePeriodDays = 3;
    // No EnrollmentDate is stored, so the run enrolls at the fake clock's moment and all 3 days
    // remain (-3). It shows the notifier and never asks the service.
    run.run();
    EXPECT_EQ(run.end, MinorRunEnd::finished);
    EXPECT_TRUE(run.mac.http.requests().empty());
    EXPECT_EQ(run.state(), (Dictionary{{"EnrollmentDate", "2026-07-02T08:15:00.000Z"},
                                       {"updateAvailable", false},
                                       {"updateVersion", "enrollment"},
                                       {"daysRemaining", -3},
                                       {"LastRun", lastRun}}));
    EXPECT_EQ(run.toolsCalled(2), (Lines{seedutil, "notifier"}));
}

// A gate ends the run as it should; a service that gave no answer leaves it unchecked, which its
// caller reports.
TEST(MinorUpdateRun, GatesAndAMissingReplyEndTheRunWithoutState) {
    const struct {
        const char* name;
        void (*prepare)(MinorRun&);
        std::string lastLine;
        MinorRunEnd end;
    } cases[] = {
        {"no notifier", [](MinorRun& run) { std::filesystem::remove(run.mac.onHost(notifier)); },
         "Notifier not found at ", MinorRunEnd::finished},
        {"a beta system",
         [](MinorRun& run) { run.mac.answer("seedutil", "current", "Build is seed: YES\n"); },
         "Beta macOS detected; quitting.", MinorRunEnd::finished},
        {"no service reply",
         [](MinorRun& run) { run.mac.http.answer("https://", testing::notConnected()); },
         "⚠️ Network unavailable (no internet connection) on URL 1",
         MinorRunEnd::serviceUnanswered},
        {"a refusal",
         [](MinorRun& run) {
             // A 403 stops the URL chain at the first URL. The empty-array reply below lets both
             // URLs be tried before the run gives up.
             run.mac.http.answer("https://", testing::reply(403, R"({"message":"Forbidden"})"));
         },
         "🚫 Forbidden response from URL 1 — stopping URL chain", MinorRunEnd::serviceUnanswered},
        {"replies without a target",
         [](MinorRun& run) { run.mac.http.answer("https://", testing::reply(200, "[]")); },
         "❌ All 2 API URL(s) exhausted — no result obtained", MinorRunEnd::serviceUnanswered},
    };
    for (const auto& [name, prepare, lastLine, end] : cases) {
        SCOPED_TRACE(name);
        MinorRun run;
        prepare(run);
        run.run();
        EXPECT_EQ(run.end, end);
        EXPECT_EQ(run.state(), std::nullopt);
        EXPECT_TRUE(run.mac.log.entries().back().starts_with(lastLine))
            << run.mac.log.entries().back();
    }
}

TEST(MinorUpdateRun, AsksTheServiceOverHttpsAndHandsTheDeadlineToNudge) {
    MinorRun run;
    // ServiceUnderTest serves HTTPS under the Mac's root. The primary URL fails with 500, so the
    // engine falls back to the second URL, which names 15.2 released for count 1.
    const testing::ServiceUnderTest service(run.mac.root());
    service.reply("primary", "", 500);
    service.reply("fallback", testing::updateInfoReply("15.2", releaseFor(1)));
    run.mac.answer("softwareupdate", "--list", listingOf15_2);
    const auto platform = run.mac.platformOnTheNetwork();
    EXPECT_EQ(MacOSUpdaterEngine(platform, run.settings, run.output).runOnce(),
              MinorRunEnd::finished);

    // Both requests ask for the running version 15.1, with the Mac's UUID, a JSON accept header
    // and the app key, in the order the URLs are tried.
    EXPECT_EQ(service.requests(),
              (Lines{"GET /primary/items/15.1?macUUID=5A1D0C3E-7B2F-4C8A-9E61-0D4F3B2A1C90 "
                     "accept=application/json appkey=valid",
                     "GET /fallback/items/15.1?macUUID=5A1D0C3E-7B2F-4C8A-9E61-0D4F3B2A1C90 "
                     "accept=application/json appkey=valid"}));
    EXPECT_TRUE(run.logged("ℹ️  Result obtained from fallback URL 2 of 2"));
    EXPECT_EQ(run.state(), status(true, "15.2", 1));
    EXPECT_EQ(run.toolsCalled(4),
              (Lines{seedutil, "/usr/sbin/softwareupdate", "/usr/bin/pgrep", "Nudge"}));
    // The release on 26 June plus the five-day deadline gives 1 July, which is handed to Nudge as
    // midnight UTC.
    EXPECT_NE(testing::readText(run.mac.onHost(nudgeJSON))
                  .find("\"requiredInstallationDate\": \"2026-07-01T00:00:00Z\""),
              std::string::npos);
}

} // namespace
} // namespace veltrane::engine
