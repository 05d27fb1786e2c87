#include "testkit/MacUnderTest.hpp"

#include <gtest/gtest.h>

namespace veltrane::testing {
namespace {

const std::string notYet = " is not available in this build yet.\n";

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
         1,
         "❌ --clear-nudge" + notYet,
         {"🖥️  CLI: --clear-nudge"}},
        {"check-for-updates beats the suppression commands",
         {"--disable-updates-until", "7/2/26", "--check-for-updates"},
         RunAs::User,
         1,
         "❌ --check-for-updates" + notYet,
         {"🖥️  CLI: --check-for-updates"}},
        {"disable-updates-until is tested before skip-macosversion",
         {"--skip-macosversion", "14.1", "--disable-updates-until", "7/2/26"},
         RunAs::Root,
         1,
         "❌ --disable-updates-until" + notYet,
         {"🖥️  CLI: --disable-updates-until 7/2/26"}},
        {"a value is whatever follows, even an option",
         {"--disable-updates-until", "--resume-updates"},
         RunAs::User,
         1,
         "❌ --disable-updates-until" + notYet,
         {"🖥️  CLI: --disable-updates-until --resume-updates"}},
        {"the value follows the first occurrence",
         {"--skip-macosversion", "14.1", "--skip-macosversion", "15.2"},
         RunAs::User,
         1,
         "❌ --skip-macosversion" + notYet,
         {"🖥️  CLI: --skip-macosversion 14.1"}},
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
         1,
         "❌ --resume-updates" + notYet,
         {"🖥️  CLI: --resume-updates"}},
        {"remove-skip",
         {"--remove-skip", "--update-veltrane"},
         RunAs::User,
         1,
         "❌ --remove-skip" + notYet,
         {"🖥️  CLI: --remove-skip"}},
        {"update-veltrane",
         {"--update-veltrane"},
         RunAs::User,
         1,
         "❌ --update-veltrane" + notYet,
         {"🖥️  CLI: --update-veltrane"}},
        {"no option starts the agent",
         {},
         RunAs::User,
         1,
         "❌ The menu-bar agent is not available in this build yet.\n",
         {}},
        {"unknown options are ignored",
         {"--check-for-update", "-psn_0_12345"},
         RunAs::User,
         1,
         "❌ The menu-bar agent is not available in this build yet.\n",
         {}},
        {"options match case-sensitively",
         {"--HELP"},
         RunAs::User,
         1,
         "❌ The menu-bar agent is not available in this build yet.\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.as == RunAs::Root && !canRunAsRoot()) {
            std::cout << "[  SKIPPED ] " << c.name << ": root runs need tests that run as root\n";
            continue;
        }
        const auto result = mac.run(c.arguments, c.as);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(result.standardError, c.standardError);
        EXPECT_EQ(result.logLines, c.logLines);
    }
}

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

// Outside a Mac, the program must never reach for the host's own tools: it only offers its usage.
TEST(ProcessEntryOutsideAMac, OnlyTheUsageTextIsOffered) {
    TemporaryFolder folder;
    std::filesystem::copy(VELTRANE_BUNDLE_DIR, folder.path() / "Veltrane.app",
                          std::filesystem::copy_options::recursive);
    const auto executable = folder.path() / "Veltrane.app/Contents/MacOS/Veltrane";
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
