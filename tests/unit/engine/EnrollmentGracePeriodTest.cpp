/*
 * Checks the enrollment grace period. checkEnrollmentGracePeriod reads or records an
 * EnrollmentDate in alice's runtime plist, logs each step, writes an update status, and calls a
 * notice callback with the days left while the Mac is within the period. Gate wraps an in-process
 * Mac with a fixed clock, so the check and the file it leaves can be compared with expected
 * dictionaries and log lines. decideEnrollmentGrace is the pure decision beneath it, tested last
 * with a fixed moment.
 */
#include "engine/EnrollmentGracePeriod.hpp"

#include "plist/Codec.hpp"
#include "settings/MainSettings.hpp"
#include "testkit/InProcessMac.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace veltrane::engine {
namespace {

using namespace std::chrono;
using plist::Dictionary;
using testing::InProcessMac;
using Lines = std::vector<std::string>;

// The runtime plist as the code sees it. The tests reach it on the host through onHost.
const std::string runtimePlist =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane-runtime.plist";
const std::string now = "2026-07-02T08:15:00.000Z"; // the fake clock's
// Every enabled check logs this prefix followed by the configured days, even when the days are
// negative.
const std::string nowLine = "Enrollment Grace Period enabled (";

Dictionary enrolledAt(std::string text) {
    return Dictionary{{"EnrollmentDate", std::move(text)}};
}
// The status written on a run that ends within the period. Its daysRemaining is the count, which
// is days since enrollment minus grace days, so it is −7 right after a 7-day period starts.
Dictionary enrollmentStatus(Dictionary state, std::int64_t daysRemaining) {
    state.insert_or_assign("updateAvailable", false);
    state.insert_or_assign("updateVersion", "enrollment");
    state.insert_or_assign("daysRemaining", daysRemaining);
    return state;
}
std::string statusLine(std::int64_t daysRemaining) {
    return "📊 Updated update status in plist | available: false | version: enrollment | "
           "daysRemaining: " +
           std::to_string(daysRemaining);
}

// Defaults to acting as uid 501. Root-only tests pass 0.
struct Gate {
    explicit Gate(uid_t actingUid = 501) : mac(actingUid) {}

    // The clock is floored to milliseconds to match the precision of the stored date text, and
    // each notice appends its days to `notices`.
    GraceState check(std::int64_t graceDays, bool disableNotifications = false) {
        settings::MainSettings main;
        main.enableEnrollmentGracePeriod = true;
        main.enrollmentGracePeriodDays = graceDays;
        main.disableNotifications = disableNotifications;
        const auto platform = mac.platform();
        return checkEnrollmentGracePeriod(platform, main, floor<milliseconds>(mac.clock.now()),
                                          "alice",
                                          [this](std::int64_t days) { notices.push_back(days); })
            .state;
    }
    void put(const std::string& text) const { testing::writeFile(mac.onHost(runtimePlist), text); }
    // Gives none when the file does not parse or its top level is not a dictionary.
    std::optional<Dictionary> state() const {
        const auto parsed = plist::parse(testing::readText(mac.onHost(runtimePlist)));
        return parsed && parsed->is<Dictionary>() ? std::optional(*parsed->as<Dictionary>())
                                                  : std::nullopt;
    }

    InProcessMac mac;
    std::vector<std::int64_t> notices;
};

TEST(EnrollmentGracePeriod, SwitchedOffItPassesWithoutTouchingAnything) {
    Gate gate;
    settings::MainSettings main;
    main.enrollmentGracePeriodDays = 7;
    const auto platform = gate.mac.platform();
    // enrollmentGracePeriodDays is set but the switch is left unset, and the result must be
    // notEnabled. The callback fails the test if it is called, and no log line or file may appear.
    EXPECT_EQ(checkEnrollmentGracePeriod(platform, main, floor<milliseconds>(gate.mac.clock.now()),
                                         "alice", [](std::int64_t) { FAIL(); })
                  .state,
              GraceState::notEnabled);
    EXPECT_TRUE(gate.mac.log.entries().empty());
    EXPECT_FALSE(std::filesystem::exists(gate.mac.onHost(runtimePlist)));
}

TEST(EnrollmentGracePeriod, TheFirstCheckStartsTheGracePeriod) {
    const struct {
        const char* name;
        std::optional<std::string> file;
        Dictionary kept; // what the file held that stays
        const char* startLine;
        // An unparseable file is renamed with a timestamp from the fake clock rather than
        // overwritten.
        bool movedAside; // the file is kept beside the new one
    } cases[] = {
        {"no file", std::nullopt, {}, "🆕 Created plist with EnrollmentDate: ", false},
        {"a file that is no property list",
         "garbage",
         {},
         "🆕 Created plist with EnrollmentDate: ",
         true},
        {"a file without the date", plist::writeXml(Dictionary{{"currentMode", "silent"}}),
         Dictionary{{"currentMode", "silent"}},
         "🆕 EnrollmentDate missing from existing plist — setting to today: ", false},
        {"a date that is no text",
         plist::writeXml(Dictionary{{"EnrollmentDate", plist::Date{800'000'000}}}),
         {},
         "🆕 EnrollmentDate missing from existing plist — setting to today: ",
         false},
    };
    for (const auto& [name, file, kept, startLine, movedAside] : cases) {
        SCOPED_TRACE(name);
        Gate gate;
        if (file) {
            gate.put(*file);
        }
        EXPECT_EQ(gate.check(7), GraceState::within);
        // Keys that were readable in the old file must survive next to the new date and status.
        auto expected = kept;
        expected.insert_or_assign("EnrollmentDate", now);
        EXPECT_EQ(gate.state(), enrollmentStatus(expected, -7));
        EXPECT_EQ(gate.notices, std::vector<std::int64_t>{7});
        Lines log{nowLine + "7 days)", startLine + now, "Days since script enrollment: 0",
                  statusLine(-7), "Mac within enrollment grace period; quitting."};
        if (movedAside) {
            log.insert(log.begin() + 1, "⚠️  Moved the unreadable runtime plist " +
                                            runtimePlist + " aside to " + runtimePlist +
                                            ".unreadable-20260702T081500Z; the state starts empty");
        }
        EXPECT_EQ(gate.mac.log.entries(), log);
    }
}

TEST(EnrollmentGracePeriod, TheDaysSinceEnrollmentDecide) {
    const struct {
        const char* name;
        std::int64_t graceDays;
        const char* enrolled;
        bool disableNotifications;
        GraceState result;
        std::vector<std::int64_t> notices;
        Lines log;
    } cases[] = {
        {"30 hours into one day of grace: its last day",
         1,
         "2026-07-01T02:15:00.000Z",
         false,
         GraceState::within,
         {0},
         {nowLine + "1 days)", "Days since script enrollment: 1", statusLine(0),
          "Mac within enrollment grace period; quitting."}},
        {"49 hours into one day of grace: over",
         1,
         "2026-06-30T07:15:00.000Z",
         false,
         GraceState::over,
         {},
         {nowLine + "1 days)", "Days since script enrollment: 2"}},
        {"10 days into 3",
         3,
         "2026-06-22T08:15:00.000+02:00",
         false,
         GraceState::over,
         {},
         {nowLine + "3 days)", "Days since script enrollment: 10"}},
        {"2 days into 7, quietly",
         7,
         "2026-06-30T08:00:00.000Z",
         true,
         GraceState::within,
         {},
         {nowLine + "7 days)", "Days since script enrollment: 2", statusLine(-5),
          "Mac within enrollment grace period; quitting."}},
        {"a negative grace is over at once",
         -2,
         "2026-07-02T08:00:00.000Z",
         false,
         GraceState::over,
         {},
         {nowLine + "-2 days)", "Days since script enrollment: 0"}},
    };
    for (const auto& [name, graceDays, enrolled, disableNotifications, result, notices, log] :
         cases) {
        SCOPED_TRACE(name);
        Gate gate;
        gate.put(plist::writeXml(enrolledAt(enrolled)));
        // Runs that end over write no status line and send no notice.
        EXPECT_EQ(gate.check(graceDays, disableNotifications), result);
        EXPECT_EQ(gate.notices, notices);
        EXPECT_EQ(gate.mac.log.entries(), log);
        // A readable date is never replaced, whatever the outcome.
        EXPECT_EQ(gate.state()->at("EnrollmentDate"), plist::Value(enrolled)) << "never rewritten";
    }
}

// A date ahead of the clock counts as unreadable: it would hold the Mac for as long as it lies
// ahead.
TEST(EnrollmentGracePeriod, AnUnreadableDateRestartsTheGracePeriodForThisRun) {
    // A fraction of 40 digits, which must be refused like the other malformed dates.
    const std::string longFraction = "2026-06-01T08:15:00." + std::string(40, '1') + "Z";
    for (const auto* stored :
         {"2026-06-01", "2026-06-01T08:15:00Z", "yesterday", "2026-07-02T08:15:00.001Z",
          "2029-07-09T08:15:00.000Z", longFraction.c_str()}) {
        SCOPED_TRACE(stored);
        Gate gate;
        gate.put(plist::writeXml(Dictionary{{"EnrollmentDate", stored}, {"LastRun", "x"}}));
        // The result is unparseable, not within, and no quitting line follows: the date is reset
        // to now and a notice is still sent with the full 5 days.
        EXPECT_EQ(gate.check(5), GraceState::unparseable);
        EXPECT_EQ(gate.state(),
                  enrollmentStatus(Dictionary{{"EnrollmentDate", now}, {"LastRun", "x"}}, -5));
        EXPECT_EQ(gate.notices, std::vector<std::int64_t>{5});
        EXPECT_EQ(
            gate.mac.log.entries(),
            (Lines{nowLine + "5 days)",
                   "⚠️ Failed to parse EnrollmentDate even after reset — defaulting to today",
                   statusLine(-5)}));
    }
}

TEST(EnrollmentGracePeriod, RootCreatesTheMissingFoldersForTheUser) {
    // Ownership can only be handed to another user when running as root, so the test is skipped
    // otherwise.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "handing folders to another user needs root";
    }
    Gate gate(0);
    std::filesystem::remove_all(gate.mac.onHost("/Users/alice/Library"));
    EXPECT_EQ(gate.check(7), GraceState::within);
    // The folders are created by root on alice's behalf and must belong to uid 501, not to root.
    for (const auto* folder : {"/Users/alice/Library", "/Users/alice/Library/Preferences"}) {
        struct stat owner {};
        ASSERT_EQ(::stat(gate.mac.onHost(folder).c_str(), &owner), 0) << folder;
        EXPECT_EQ(owner.st_uid, 501u) << folder;
    }
    EXPECT_EQ(gate.state()->at("EnrollmentDate"), plist::Value(now));
}

// Restarting the period at every run would hold the Mac for ever: a start that cannot be
// recorded counts as over.
TEST(EnrollmentGracePeriod, AStartThatCannotBeRecordedLetsTheRunGoOn) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a lock file that root refuses needs root";
    }
    const std::string failure = "❌ Failed to write EnrollmentDate to " + runtimePlist + ": ";
    const struct {
        const char* name;
        std::function<void(const Gate&)> prepare;
        Lines log;
    } cases[] = {
        {"a missing date, and no folder for it",
         [](const Gate& gate) {
             std::filesystem::remove_all(gate.mac.onHost("/Users/alice/Library"));
             testing::writeFile(gate.mac.onHost("/Users/alice/Library"), "a file in the way");
         },
         {nowLine + "7 days)",
          "❌ Failed to create Preferences directory: cannot open the folder "
          "/Users/alice/Library/Preferences: Not a directory",
          failure + "Not a directory"}},
        {"an unreadable date, and a folder where the lock belongs",
         [](const Gate& gate) {
             // The stored date is unreadable, and a folder stands where the lock file goes, so the
             // reset cannot be written.
             gate.put(plist::writeXml(enrolledAt("yesterday")));
             std::filesystem::create_directories(gate.mac.onHost(runtimePlist + ".lock"));
         },
         {nowLine + "7 days)",
          "⚠️ Failed to parse EnrollmentDate even after reset — defaulting to today",
          failure + "it is not a regular file"}},
    };
    for (const auto& [name, prepare, log] : cases) {
        SCOPED_TRACE(name);
        Gate gate(0);
        prepare(gate);
        // Both cases end over, with no notice and no status line.
        EXPECT_EQ(gate.check(7), GraceState::over);
        EXPECT_EQ(gate.mac.log.entries(), log);
        EXPECT_TRUE(gate.notices.empty());
    }
}

// decideEnrollmentGrace needs no files. Given the settings, the recorded start (none if it could
// not be recorded) and a moment, it returns the state, the days since enrollment, the count and
// the days left.
TEST(DecideEnrollmentGrace, CountsWholeDaysFromTheRecordedStart) {
    const auto at = floor<milliseconds>(sys_days{year{2026} / 7 / 2} + 8h + 15min);
    const struct {
        const char* name;
        bool enabled;
        std::int64_t graceDays;
        std::optional<std::string> start;
        GraceState state;
        std::optional<std::int64_t> days;
        std::int64_t count;
        std::int64_t daysLeft;
    } cases[] = {
        {"switched off", false, 3, "2026-07-02T08:15:00.000Z", GraceState::notEnabled, std::nullopt,
         0, 0},
        {"started now", true, 3, "2026-07-02T08:15:00.000Z", GraceState::within, 0, -3, 3},
        {"the last day", true, 1, "2026-07-01T02:15:00.000Z", GraceState::within, 1, 0, 0},
        {"a day past", true, 1, "2026-06-30T07:15:00.000Z", GraceState::over, 2, 1, 0},
        {"a negative period", true, -2, "2026-07-02T08:00:00.000Z", GraceState::over, 0, 2, 0},
        {"no start could be recorded", true, 3, std::nullopt, GraceState::over, std::nullopt, 0, 0},
        {"a start without a fraction", true, 3, "2026-07-02T08:15:00Z", GraceState::unparseable,
         std::nullopt, 0, 0},
        {"a start a moment ahead", true, 3, "2026-07-02T08:15:00.001Z", GraceState::unparseable,
         std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings::MainSettings main;
        main.enableEnrollmentGracePeriod = c.enabled;
        main.enrollmentGracePeriodDays = c.graceDays;
        const auto decision = *decideEnrollmentGrace(main, c.start, at);
        EXPECT_EQ(decision.state, c.state);
        EXPECT_EQ(decision.daysSinceEnrollment, c.days);
        EXPECT_EQ(decision.count, c.count);
        EXPECT_EQ(decision.daysLeft, c.daysLeft);
    }
}

} // namespace
} // namespace veltrane::engine
