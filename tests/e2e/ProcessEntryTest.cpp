/*
 * Runs the program's entry point end to end on a simulated Mac and checks which option wins, in
 * what order the log line, the argument check and the root test come, and what reaches standard
 * output, standard error and the log. The table test runs all of its rows against the one
 * `MacUnderTest` of its fixture, since Google Test builds a fixture for each TEST_F and not for
 * each row. Two further tests check two things: a root run refuses a bundle that anyone but root
 * owns or can write, and a bundle outside any Mac offers only its usage text.
 */
#include "testkit/MacUnderTest.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace veltrane::testing {
namespace {

// Refusal text for a command that needs root. Callers add the newline for standard error, while
// the log line carries none. The --clear-nudge refusal is written out in its own row, because its
// text differs.
std::string rootRefusal(const std::string& option) {
    return "❌ " + option + " requires root privileges. Re-run with sudo.";
}

// One table row. An empty `logLines` means the run must log nothing, and `standardError` is
// compared whole.
struct EntryCase {
    const char* name;
    std::vector<std::string> arguments;
    RunAs as;
    int exitStatus;
    std::string standardError;
    std::vector<std::string> logLines;
};

class ProcessEntry : public ::testing::Test {
protected:
    MacUnderTest mac;
};

TEST_F(ProcessEntry, OptionsAreTestedInTheirFixedOrder) {
    // Today is later than 2 July 2026.
    const std::string pastRefusal = "❌ The date '7/2/26' is in the past. Provide a future date "
                                    "to suppress scheduled runs.";
    // The parser is handed "--resume-updates" because the word after --disable-updates-until is
    // taken as its value, whatever it looks like.
    const std::string unparsable = "❌ Could not parse date '--resume-updates'. Use M/d/yy, "
                                   "MM/dd/yy, M/d/yyyy, or MM/dd/yyyy (e.g. 7/2/26 or 07/02/2026).";
    // Some rows type one option first but expect another option's log line. They show that the
    // program tests the options in its own order, not in the typed order: in the fourth row
    // --skip-macosversion comes first, yet --disable-updates-until is the option logged and
    // refused. A missing value is reported before any log line, while a command's root test comes
    // after its log line.
    const std::vector<EntryCase> cases = {
        {"help wins over everything",
         {"--clear-nudge", "-h", "--check-for-updates"},
         RunAs::User,
         0,
         "",
         {}},
        {"clear-nudge without root is refused after its log line",
         {"--remove-skip", "--clear-nudge"},
         RunAs::User,
         1,
         "❌ --clear-nudge requires root privileges.\n   Run with: sudo Veltrane --clear-nudge\n",
         {"🖥️  CLI: --clear-nudge"}},
        {"clear-nudge as root passes the root test",
         {"--clear-nudge"},
         RunAs::Root,
         0,
         "",
         {"🖥️  CLI: --clear-nudge",
          "ℹ️  CLI clearNudge: targeting user alice (uid " + std::to_string(mac.userUid()) +
              ")",
          "ℹ️  CLI clearNudge: Nudge was not running for user alice",
          "ℹ️  CLI clearNudge: no LaunchAgent found at "
          "/Users/alice/Library/LaunchAgents/com.github.macadmins.Nudge.plist"}},
        {"disable-updates-until is tested before skip-macosversion",
         {"--skip-macosversion", "14.1", "--disable-updates-until", "7/2/26"},
         RunAs::Root,
         1,
         pastRefusal + "\n",
         {"🖥️  CLI: --disable-updates-until 7/2/26", pastRefusal}},
        {"a value is whatever follows, even an option",
         {"--disable-updates-until", "--resume-updates"},
         RunAs::Root,
         1,
         unparsable + "\n",
         {"🖥️  CLI: --disable-updates-until --resume-updates", unparsable}},
        {"the root test of a command comes after its log line",
         {"--disable-updates-until", "--resume-updates"},
         RunAs::User,
         1,
         rootRefusal("--disable-updates-until") + "\n",
         {"🖥️  CLI: --disable-updates-until --resume-updates",
          rootRefusal("--disable-updates-until")}},
        {"the value follows the first occurrence",
         {"--skip-macosversion", "14.1", "--skip-macosversion", "15.2"},
         RunAs::User,
         1,
         rootRefusal("--skip-macosversion") + "\n",
         {"🖥️  CLI: --skip-macosversion 14.1", rootRefusal("--skip-macosversion")}},
        {"a missing date ends with its example and no log line",
         {"--disable-updates-until"},
         RunAs::User,
         1,
         "❌ --disable-updates-until requires a date argument.\n"
         "   Example: --disable-updates-until 7/2/26\n",
         {}},
        {"a missing version ends with its example and no log line",
         {"--remove-skip", "--skip-macosversion"},
         RunAs::User,
         1,
         "❌ --skip-macosversion requires a version argument.\n"
         "   Example: --skip-macosversion 14.1\n",
         {}},
        {"resume-updates",
         {"--resume-updates", "--remove-skip"},
         RunAs::User,
         0,
         "",
         {"🖥️  CLI: --resume-updates",
          "ℹ️  No runtime plist found at "
          "/Users/alice/Library/Preferences/com.dorvik.veltrane-runtime.plist — nothing to "
          "resume."}},
        {"remove-skip",
         {"--remove-skip", "--update-veltrane"},
         RunAs::User,
         1,
         rootRefusal("--remove-skip") + "\n",
         {"🖥️  CLI: --remove-skip", rootRefusal("--remove-skip")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A row that `canRun` rejects for this test process is passed over rather than failed; the
        // SCOPED_TRACE above names the row in any failure.
        if (!canRun(c.as, c.name)) {
            continue;
        }
        const auto result = mac.run(c.arguments, c.as);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(result.standardError, c.standardError);
        EXPECT_EQ(result.logLines, c.logLines);
    }
}

// With the console user empty, --check-for-updates ends early with a message on standard output,
// so the test can see which command was taken without doing an update check. The first log line
// must belong to --check-for-updates, although --disable-updates-until is typed first.
TEST_F(ProcessEntry, CheckForUpdatesBeatsTheSuppressionCommands) {
    mac.remake({"--console-user", ""});
    const auto result = mac.run({"--disable-updates-until", "7/2/26", "--check-for-updates"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput,
              "ℹ️  No user is currently logged in – update check skipped.\n");
    // Asserted first so that front() is never taken on an empty vector.
    ASSERT_FALSE(result.logLines.empty());
    EXPECT_EQ(result.logLines.front(), "🖥️  CLI: --check-for-updates");
}

// The output is compared with the fixture byte for byte, so the single final line feed is tested
// too. An empty `logText` means help writes nothing to the log at all.
TEST_F(ProcessEntry, HelpPrintsTheUsageTextAndOneLineFeed) {
    const auto expected = readText(std::filesystem::path(VELTRANE_E2E_FIXTURES) / "usage.txt");
    for (const auto* option : {"--help", "-h"}) {
        const auto result = mac.run({option});
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, expected);
        EXPECT_EQ(result.standardError, "");
        EXPECT_EQ(result.logText, "");
    }
}

// As the MDM scripts check a bundle before they run it, so the program checks its own before it
// runs anything as root: an administrator account, or malware running as one, could have made a
// bundle that another can change run anything as root.
TEST_F(ProcessEntry, RootRunsOnlyABundleThatIsRootsAlone) {
    // Each row chowns a part of the bundle to the user and back to root, which needs root.
    if (!canRunAsRoot()) {
        GTEST_SKIP() << "root's runs need tests that run as root";
    }
    namespace fs = std::filesystem;
    const std::string bundle = "/Applications/Veltrane.app";
    // Each row breaks one part of the bundle. `added` holds a permission bit to add, or is empty
    // to hand the part to the user's uid; `why` is the reason the refusal must print after the
    // bundle path.
    const struct {
        std::string part;
        std::optional<fs::perms> added; // none: the part is handed to the user
        std::string why;
    } rows[] = {
        {"", std::nullopt, "the bundle folder is not root's"},
        {"/Contents", fs::perms::group_write, "others than root can write Contents"},
        {"/Contents/MacOS", fs::perms::others_write, "others than root can write Contents/MacOS"},
        {"/Contents/Resources", std::nullopt, "Contents/Resources is not root's"},
        {"/Contents/MacOS/Veltrane", fs::perms::group_write,
         "others than root can write Contents/MacOS/Veltrane"},
    };
    // Each row's fault is undone before the next row, so only one fault is in place per run and
    // the final root run starts from the restored bundle.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const auto part = mac.onHost(bundle + row.part);
        if (row.added) {
            fs::permissions(part, *row.added, fs::perm_options::add);
        } else {
            // The user's uid is passed for the group as well as for the owner.
            ASSERT_EQ(::chown(part.c_str(), mac.userUid(), mac.userUid()), 0);
        }
        const auto refused = mac.run({"--resume-updates"}, RunAs::Root);
        EXPECT_EQ(refused.exitStatus, 1);
        EXPECT_EQ(refused.standardError, "Not running " + bundle + ": " + row.why + ".\n");
        // The two texts are concatenated, so a refused root run fails the check if it prints
        // anything or logs anything.
        EXPECT_EQ(refused.standardOutput + refused.logText, "");
        // The usage text runs nothing of the bundle; a user's run is the user's own.
        EXPECT_EQ(mac.run({"--help"}, RunAs::Root).exitStatus, 0);
        EXPECT_EQ(mac.run({"--resume-updates"}).exitStatus, 0);

        if (row.added) {
            fs::permissions(part, *row.added, fs::perm_options::remove);
        } else {
            ASSERT_EQ(::chown(part.c_str(), 0, 0), 0);
        }
    }
    // With every part restored, the same root run succeeds, which shows that each refusal above
    // came from its row's fault.
    EXPECT_EQ(mac.run({"--resume-updates"}, RunAs::Root).exitStatus, 0);
}

// Outside a Mac, the program must never reach for the host's own tools: it only offers its usage.
TEST(ProcessEntryOutsideAMac, OnlyTheUsageTextIsOffered) {
    TemporaryFolder folder;
    // The copy lies in a temporary folder, where no
    // System/Library/CoreServices/SystemVersion.plist is found above the executable.
    std::filesystem::copy(VELTRANE_BUNDLE_DIR, folder.path() / "Veltrane.app",
                          std::filesystem::copy_options::recursive);
    const auto executable = folder.path() / "Veltrane.app/Contents/MacOS/Veltrane";
    // `arguments` is pasted into the shell command unquoted, so an empty string runs the program
    // with no arguments. WEXITSTATUS takes the exit code out of the status that std::system
    // returns.
    const auto run = [&](const std::string& arguments) {
        const auto out = folder.path() / "out";
        const auto err = folder.path() / "err";
        const int status = std::system(
            (executable.string() + " " + arguments + " >" + out.string() + " 2>" + err.string())
                .c_str());
        return std::tuple{WEXITSTATUS(status), readText(out), readText(err)};
    };
    const auto [helpStatus, helpOut, helpErr] = run("--help");
    EXPECT_EQ(helpStatus, 0);
    EXPECT_TRUE(helpOut.starts_with("Veltrane – macOS Update Manager\n"));
    const std::string refusal = "❌ Veltrane runs only on a Mac: no "
                                "System/Library/CoreServices/SystemVersion.plist was found above "
                                "its executable.\n";
    // Commands that need root, commands that do not, and a run with no arguments all get the same
    // refusal; only help is offered.
    for (const auto* arguments : {"--clear-nudge", "--check-for-updates", "--resume-updates", ""}) {
        SCOPED_TRACE(arguments);
        const auto [status, out, err] = run(arguments);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, refusal);
    }
}

} // namespace
} // namespace veltrane::testing
