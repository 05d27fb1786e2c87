/*
 * Drives the four runtime-state commands against a simulated Mac: --disable-updates-until,
 * --resume-updates, --skip-macosversion and --remove-skip. Each run is checked against a
 * `CommandCase`. `check` writes the case's starting runtime plist through `putState` and runs the
 * program. It then compares the exit status, the single message on standard output or standard
 * error, the two log lines, and the plist read back through `stateAt`. The date helpers compute
 * days on the Mac's clock, nine hours ahead of UTC, and format them as the command reads and
 * prints them. The cases of one test share one Mac, so each case sets its own starting plist.
 */
#include "plist/Codec.hpp"
#include "plist/DateConversion.hpp"
#include "testkit/BinaryPlist.hpp"
#include "testkit/MacUnderTest.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <unicode/uvernum.h>

namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using plist::Dictionary;

const std::string alicePlist = "/Users/alice/Library/Preferences/com.dorvik.veltrane-runtime.plist";
const std::string rootPlist = "/var/root/Library/Preferences/com.dorvik.veltrane-runtime.plist";
const std::string suppressionKey = "scheduledRunsDisabledUntil";
const std::string skipKey = "skipmacOSVersion";

// The Mac's zone here is nine hours ahead of UTC all year, so that the tests can tell its day from
// the real clock.
const std::vector<std::string> tokyoMac = {"--time-zone", "Asia/Tokyo"};
constexpr hours tokyoAhead{9};

// Adding nine hours to the UTC clock before flooring gives the Mac's date. At 20:00 UTC the Mac is
// at 05:00 of the next day, so days(0) is one day past the UTC date.
year_month_day tokyoDay(days fromToday) {
    return year_month_day{floor<days>(system_clock::now() + tokyoAhead) + fromToday};
}

// Month and day are written without padding and the year as its last two digits; year 2099 gives
// 99.
std::string shortText(year_month_day day) {
    return std::to_string(unsigned(day.month())) + "/" + std::to_string(unsigned(day.day())) + "/" +
           std::to_string(int(day.year()) % 100);
}

// Month and day are zero-padded and the year has four digits, so ten characters and the terminator
// fit in the 16-byte buffer.
std::string longText(year_month_day day) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%04d", unsigned(day.month()), unsigned(day.day()),
                  int(day.year()));
    return text;
}

// The weekday's C encoding counts from Sunday as 0, matching the array. Months count from 1, hence
// the minus one.
std::string englishFullDate(year_month_day day) {
    static const char* const weekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    return std::string(weekdays[weekday(sys_days{day}).c_encoding()]) + ", " +
           months[unsigned(day.month()) - 1] + " " + std::to_string(unsigned(day.day())) + ", " +
           std::to_string(int(day.year()));
}

// What --disable-updates-until stores for the day: its first second on the Mac's clock.
plist::Value suppressedUntil(year_month_day day) {
    // `sys_days{day}` is midnight UTC of that date, and taking off nine hours gives midnight on
    // the Mac's clock. With one second added, the stored instant is 15:00:01 UTC on the UTC date
    // before.
    return plist::dateAt(sys_days{day} - tokyoAhead + 1s);
}

// Gives no value when the file is absent. A file that does not parse to a dictionary is recorded
// as a test failure and also gives no value.
std::optional<Dictionary> stateAt(const MacUnderTest& mac, const std::string& path) {
    const auto text = mac.file(path);
    if (!text) {
        return std::nullopt;
    }
    auto root = plist::parse(*text);
    if (!root || !root->is<Dictionary>()) {
        ADD_FAILURE() << path << " holds no dictionary";
        return std::nullopt;
    }
    return *root->as<Dictionary>();
}

// No state means the file is removed, so a case can start without a runtime plist; fs::remove does
// not throw when the file is already missing.
void putState(const MacUnderTest& mac, const std::string& path,
              const std::optional<Dictionary>& state) {
    if (state) {
        writeFile(mac.onHost(path), plist::writeXml(*state));
    } else {
        fs::remove(mac.onHost(path));
    }
}

// The dictionary is taken by value, so `others` and other shared bases stay unchanged; an existing
// key is overwritten.
Dictionary with(Dictionary state, const std::string& key, plist::Value value) {
    state.insert_or_assign(key, std::move(value));
    return state;
}

std::string rootRefusal(const std::string& option) {
    return "❌ " + option + " requires root privileges. Re-run with sudo.";
}

// A command's run that ends with one message: on standard output when it succeeds, on standard
// error when it fails, and in the log after the entry's line either way.
struct CommandCase {
    std::string name;
    RunAs as;
    std::optional<Dictionary> before; // none: no runtime plist
    std::vector<std::string> arguments;
    int exitStatus;
    std::string message;
    // None means the run must leave no runtime plist.
    std::optional<Dictionary> after;
};

void check(const MacUnderTest& mac, const std::string& path, const CommandCase& c) {
    SCOPED_TRACE(c.name);
    // A case passed over leaves the plist as the previous case left it.
    if (!canRun(c.as, c.name)) {
        return;
    }
    putState(mac, path, c.before);
    const auto result = mac.run(c.arguments, c.as);
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    EXPECT_EQ(result.standardOutput, c.exitStatus == 0 ? c.message + "\n" : "");
    EXPECT_EQ(result.standardError, c.exitStatus == 0 ? "" : c.message + "\n");
    // The entry line repeats every argument after "CLI:", separated by single spaces, so the
    // expected log is exactly that line and then the message.
    std::string entryLine = "🖥️  CLI:";
    for (const auto& argument : c.arguments) {
        entryLine += " " + argument;
    }
    EXPECT_EQ(result.logLines, (std::vector<std::string>{entryLine, c.message}));
    EXPECT_EQ(stateAt(mac, path), c.after);
}

// Keys that no command touches; every case checks that they survive, whether the command succeeds
// or fails.
const Dictionary others{{"LastRun", "2026-07-02T08:15:00Z"}, {"com.example.unknown", 7}};

TEST(SuppressionCommands, DisableStoresTheFirstSecondOfAFutureDayAndResumeLiftsIt) {
    MacUnderTest mac(tokyoMac);
    const auto today = tokyoDay(days(0));
    const auto tomorrow = tokyoDay(days(1));
    const auto later = tokyoDay(days(40));
    const auto disabledUntil = [](year_month_day day) {
        return "✅ Scheduled update runs disabled until " + englishFullDate(day) +
               " for user 'alice'.";
    };
    const std::string parseRefusal = "'. Use M/d/yy, MM/dd/yy, M/d/yyyy, or MM/dd/yyyy (e.g. "
                                     "7/2/26 or 07/02/2026).";
    const std::string resumed = "✅ Scheduled update runs resumed for user 'alice'.";
    // Today on the Mac is refused because its first second has passed. An impossible day falls
    // under the parse refusal. Run as the user, the root test comes first, so the same impossible
    // day gets the root message instead. Resume deletes the key whatever its type, and it needs no
    // root.
    const std::vector<CommandCase> cases = {
        {"tomorrow, short form, keeps the other keys",
         RunAs::Root,
         others,
         {"--disable-updates-until", shortText(tomorrow)},
         0,
         disabledUntil(tomorrow),
         with(others, suppressionKey, suppressedUntil(tomorrow))},
        {"tomorrow, long form, without a runtime plist",
         RunAs::Root,
         std::nullopt,
         {"--disable-updates-until", longText(tomorrow)},
         0,
         disabledUntil(tomorrow),
         Dictionary{{suppressionKey, suppressedUntil(tomorrow)}}},
        {"a later day replaces the stored one",
         RunAs::Root,
         with(others, suppressionKey, suppressedUntil(tomorrow)),
         {"--disable-updates-until", longText(later)},
         0,
         disabledUntil(later),
         with(others, suppressionKey, suppressedUntil(later))},
        {"today has begun, so it is past",
         RunAs::Root,
         others,
         {"--disable-updates-until", shortText(today)},
         1,
         "❌ The date '" + shortText(today) +
             "' is in the past. Provide a future date to suppress scheduled runs.",
         others},
        {"an impossible day",
         RunAs::Root,
         others,
         {"--disable-updates-until", "7/32/26"},
         1,
         "❌ Could not parse date '7/32/26" + parseRefusal,
         others},
        {"the root test comes before the date",
         RunAs::User,
         others,
         {"--disable-updates-until", "7/32/26"},
         1,
         rootRefusal("--disable-updates-until"),
         others},
        {"resume needs no root",
         RunAs::User,
         with(others, suppressionKey, suppressedUntil(tomorrow)),
         {"--resume-updates"},
         0,
         resumed,
         others},
        {"resume removes a value of any type",
         RunAs::Root,
         with(others, suppressionKey, "tomorrow"),
         {"--resume-updates"},
         0,
         resumed,
         others},
        {"resume when not disabled",
         RunAs::User,
         others,
         {"--resume-updates"},
         0,
         "ℹ️  Scheduled runs are not currently disabled for user 'alice' — nothing to do.",
         others},
        {"resume without a runtime plist",
         RunAs::User,
         std::nullopt,
         {"--resume-updates"},
         0,
         "ℹ️  No runtime plist found at " + alicePlist + " — nothing to resume.",
         std::nullopt},
    };
    for (const auto& c : cases) {
        check(mac, alicePlist, c);
    }
}

// The runs started while it lives find no ICU to load.
class IcuHidden {
public:
    // LD_PRELOAD is set with overwrite on, and the destructor removes it. Copying is deleted, so
    // only one object unsets the variable.
    IcuHidden() { ::setenv("LD_PRELOAD", VELTRANE_HIDDEN_ICU, 1); }
    ~IcuHidden() { ::unsetenv("LD_PRELOAD"); }
    IcuHidden(const IcuHidden&) = delete;
    IcuHidden& operator=(const IcuHidden&) = delete;
};

// U_ICU_VERSION_SHORT comes from the ICU headers this test is built with, so the expected library
// name follows that ICU version.
TEST(SuppressionCommands, WithoutICUNoDayIsStoredAndTheRunSaysWhy) {
    MacUnderTest mac(tokyoMac);
    const IcuHidden hidden;
    check(mac, alicePlist,
          {"a day the calendar cannot name",
           RunAs::Root,
           others,
           {"--disable-updates-until", shortText(tokyoDay(days(1)))},
           1,
           "❌ ICU cannot be used: cannot load libicudata.so." U_ICU_VERSION_SHORT
           ": libicu-hidden-from-this-process.so: cannot open shared object file: No such file "
           "or directory",
           others});
}

TEST(SkipCommands, SkipStoresTheVersionAsTypedAndRemoveSkipLiftsIt) {
    MacUnderTest mac;
    const auto skipSet = [](const std::string& version) {
        return "✅ skipmacOSVersion set to '" + version +
               "' for user 'alice'. Scheduled and launch-time enforcement will be suppressed when "
               "the target update version matches this value.";
    };
    const std::string notSet =
        "ℹ️  skipmacOSVersion is not set for user 'alice' — nothing to do.";
    // A version ending in .0 is refused. An integer under the skip key is not treated as a skip:
    // remove-skip reports that nothing is set and leaves the integer in place.
    const std::vector<CommandCase> cases = {
        {"a patch release, keeping the other keys",
         RunAs::Root,
         others,
         {"--skip-macosversion", "15.0.1"},
         0,
         skipSet("15.0.1"),
         with(others, skipKey, "15.0.1")},
        {"another version replaces the skip",
         RunAs::Root,
         with(others, skipKey, "15.0.1"),
         {"--skip-macosversion", "14.1.0"},
         0,
         skipSet("14.1.0"),
         with(others, skipKey, "14.1.0")},
        {"without a runtime plist",
         RunAs::Root,
         std::nullopt,
         {"--skip-macosversion", "26.1"},
         0,
         skipSet("26.1"),
         Dictionary{{skipKey, "26.1"}}},
        {"a .0 version is refused",
         RunAs::Root,
         others,
         {"--skip-macosversion", "14.0"},
         1,
         "❌ Invalid version '14.0'. Use X.Y or X.Y.Z format (e.g. 14.1, 15.3.2). Bare integers "
         "(14) and .0 patch variants (14.0) are not accepted.",
         others},
        {"skip needs root",
         RunAs::User,
         others,
         {"--skip-macosversion", "14.1"},
         1,
         rootRefusal("--skip-macosversion"),
         others},
        {"remove-skip names what it removed",
         RunAs::Root,
         with(others, skipKey, "14.1"),
         {"--remove-skip"},
         0,
         "✅ skipmacOSVersion '14.1' removed for user 'alice'. Scheduled and launch-time "
         "enforcement will resume normally.",
         others},
        {"a number is no skip and stays",
         RunAs::Root,
         with(others, skipKey, 14),
         {"--remove-skip"},
         0,
         notSet,
         with(others, skipKey, 14)},
        {"remove-skip when not set", RunAs::Root, others, {"--remove-skip"}, 0, notSet, others},
        {"remove-skip without a runtime plist",
         RunAs::Root,
         std::nullopt,
         {"--remove-skip"},
         0,
         "ℹ️  No runtime plist found at " + alicePlist + " — nothing to remove.",
         std::nullopt},
        {"remove-skip needs root",
         RunAs::User,
         with(others, skipKey, "14.1"),
         {"--remove-skip"},
         1,
         rootRefusal("--remove-skip"),
         with(others, skipKey, "14.1")},
    };
    for (const auto& c : cases) {
        check(mac, alicePlist, c);
    }
}

// The executable loads libplist only for a binary file; what it writes back is XML.
TEST(SkipCommands, RemoveSkipReadsABinaryRuntimePlist) {
    if (!canRunAsRoot()) {
        GTEST_SKIP() << "--remove-skip needs tests that run as root";
    }
    MacUnderTest mac;
    // binaryPlist turns the XML text into a binary plist, so the run must read binary. The last
    // check shows that it writes XML back.
    writeFile(mac.onHost(alicePlist), binaryPlist(plist::writeXml(with(others, skipKey, "14.1"))));
    const auto result = mac.run({"--remove-skip"}, RunAs::Root);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput,
              "✅ skipmacOSVersion '14.1' removed for user 'alice'. Scheduled "
              "and launch-time enforcement will resume normally.\n");
    EXPECT_EQ(stateAt(mac, alicePlist), others);
    EXPECT_TRUE(mac.file(alicePlist)->starts_with("<?xml"));
}

// Without a console user the commands act on the process's own user: root under sudo.
TEST(RuntimeStateCommands, WithNobodyLoggedInTheyActForTheProcessUser) {
    MacUnderTest mac({"--console-user", ""});
    // Resume leaves an empty dictionary in the file rather than removing it.
    check(mac, alicePlist,
          {"alice resumes her own runs",
           RunAs::User,
           Dictionary{{suppressionKey, "soon"}},
           {"--resume-updates"},
           0,
           "✅ Scheduled update runs resumed for user 'alice'.",
           Dictionary{}});
    check(mac, rootPlist,
          {"root skips for itself",
           RunAs::Root,
           std::nullopt,
           {"--skip-macosversion", "15.2"},
           0,
           "✅ skipmacOSVersion set to '15.2' for user 'root'. Scheduled and launch-time "
           "enforcement will be suppressed when the target update version matches this value.",
           Dictionary{{skipKey, "15.2"}}});
    EXPECT_EQ(stateAt(mac, alicePlist), Dictionary{}) << "alice's plist is not root's";
}

TEST(RuntimeStateCommands, AFailedWriteIsReportedAndLeavesTheFileAsItWas) {
    if (!canRunAsRoot()) {
        GTEST_SKIP() << "the commands that set keys need tests that run as root";
    }
    MacUnderTest mac;
    const std::string setFailure = "❌ Failed to write runtime plist at " + alicePlist +
                                   ". Check that the directory exists and is writable.";
    const auto preferences = mac.onHost("/Users/alice/Library/Preferences");
    // Without the Preferences folder, both writes below fail. The far-future date gets past the
    // date check, so the failure reported is the write's.
    fs::remove_all(preferences);
    check(mac, alicePlist,
          {"no Preferences folder to set in",
           RunAs::Root,
           std::nullopt,
           {"--disable-updates-until", "7/2/99"},
           1,
           setFailure,
           std::nullopt});
    check(mac, alicePlist,
          {"no Preferences folder to skip in",
           RunAs::Root,
           std::nullopt,
           {"--skip-macosversion", "14.1"},
           1,
           setFailure,
           std::nullopt});
    EXPECT_FALSE(fs::exists(preferences)) << "the folder is not created";

    // A folder where the lock file belongs: the plist reads, but no writer gets the lock, and the
    // guard says what it found there.
    fs::create_directories(mac.onHost(alicePlist + ".lock"));
    const auto state = Dictionary{{suppressionKey, "soon"}, {skipKey, "14.1"}};
    const auto lockRefused = "❌ Failed to write runtime plist at " + alicePlist + ": cannot lock " +
                             alicePlist + ".lock: it is not a regular file.";
    check(mac, alicePlist,
          {"resume cannot write", RunAs::Root, state, {"--resume-updates"}, 1, lockRefused, state});
    check(
        mac, alicePlist,
        {"remove-skip cannot write", RunAs::Root, state, {"--remove-skip"}, 1, lockRefused, state});
}

TEST(SuppressionCommands, TheConfirmationSpeaksTheMacsFirstLanguage) {
    if (!canRunAsRoot()) {
        GTEST_SKIP() << "--disable-updates-until needs tests that run as root";
    }
    MacUnderTest mac;
    // The first AppleLanguages entry, German here, chooses the language of the printed full date.
    writeFile(mac.onHost("/Library/Preferences/.GlobalPreferences.plist"),
              plist::writeXml(Dictionary{{"AppleLanguages", plist::Array{"de-DE", "en-US"}}}));
    const auto result = mac.run({"--disable-updates-until", "7/2/99"}, RunAs::Root);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(
        result.standardOutput,
        "✅ Scheduled update runs disabled until Donnerstag, 2. Juli 2099 for user 'alice'.\n");
}

} // namespace
} // namespace veltrane::testing
