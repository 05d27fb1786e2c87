#include "engine/SoftwareUpdateCheck.hpp"

#include "plist/Codec.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <gtest/gtest.h>

namespace veltrane::engine {
namespace {

using plist::Dictionary;
using testing::MacWithStandIns;
using Lines = std::vector<std::string>;

const std::string listing = "Software Update Tool\n\nFinding available software\n"
                            "Software Update found the following new or updated software:\n"
                            "* Label: macOS Sequoia 15.1-24B83\n"
                            "\tTitle: macOS Sequoia 15.1, Version: 15.1, Size: 1638400KiB, "
                            "Recommended: YES, Action: restart, \n";
const std::string nothingNew = "No new software available.\n";

TEST(VerifySoftwareUpdateListing, FindsTheTargetTextInTheListing) {
    const struct {
        const char* name;
        std::string standardOutput;
        std::string standardError;
        int status;
        std::string version;
        SoftwareUpdateVerification result;
        std::string verdictLine;
    } cases[] = {
        {"listed",
         listing,
         "",
         0,
         "15.1",
         {0, true},
         "✅  softwareupdate --list confirmed 15.1 is listed"},
        {"a plain text test: 15.1.0 is not in it",
         listing,
         "",
         0,
         "15.1.0",
         {1, true},
         "⚠️  softwareupdate --list did not include 15.1.0 — recording mismatch"},
        {"nothing new wins over a listed version",
         listing,
         nothingNew,
         0,
         "15.1",
         {2, true},
         "ℹ️  softwareupdate --list reports no new software available"},
        {"a failing tool",
         listing,
         "",
         77,
         "15.1",
         {77, false},
         "⚠️  softwareupdate --list exited with code 77"},
        {"output that is no text counts as empty",
         "Version: 15.1\xFF",
         "",
         0,
         "15.1",
         {1, true},
         "⚠️  softwareupdate --list did not include 15.1 — recording mismatch"},
    };
    for (const auto& [name, standardOutput, standardError, status, version, result, verdictLine] :
         cases) {
        SCOPED_TRACE(name);
        MacWithStandIns mac;
        mac.answer("softwareupdate", "--list", standardOutput, standardError, status);
        EXPECT_EQ(verifySoftwareUpdateListing(mac.platform(), version), result);
        const auto text = standardOutput.back() == '\xFF' ? "" : standardOutput + standardError;
        EXPECT_EQ(mac.log.entries(),
                  (Lines{"🔍 Running softwareupdate --list to verify " + version + " availability…",
                         "ℹ️  softwareupdate --list exit code: " + std::to_string(status),
                         "ℹ️  softwareupdate --list output:\n" + text, verdictLine}));
        EXPECT_EQ(mac.calls(),
                  std::vector{testing::callByThisProcess("/usr/sbin/softwareupdate", {"--list"})});
    }
}

TEST(VerifySoftwareUpdateListing, AToolThatCannotStartIsNoCompletedCheck) {
    MacWithStandIns mac;
    std::filesystem::remove(mac.onHost("/usr/sbin/softwareupdate"));
    EXPECT_EQ(verifySoftwareUpdateListing(mac.platform(), "15.1"),
              (SoftwareUpdateVerification{1, false}));
    EXPECT_EQ(mac.log.entries().back(),
              "❌ softwareupdate --list failed to launch: cannot start /usr/sbin/softwareupdate: "
              "No such file or directory");
}

TEST(SoftwareUpdateStatus, IsWrittenAndClearedInTheUsersRuntimeState) {
    MacWithStandIns mac;
    const auto platform = mac.platform();
    const auto file =
        mac.onHost("/Users/alice/Library/Preferences/com.dorvik.veltrane-runtime.plist");
    const auto state = [&] { return plist::parse(testing::readText(file)); };

    clearSoftwareUpdateStatus(platform, "alice");
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing to clear creates no file";

    testing::writeFile(file, plist::writeXml(Dictionary{{"LastRun", "x"}}));
    clearSoftwareUpdateStatus(platform, "alice");
    // Each outcome's key replaces the other's.
    writeSoftwareUpdateError(platform, 77, "alice");
    EXPECT_EQ(*state(), plist::Value(Dictionary{{"LastRun", "x"}, {"softwareupdateError", 77}}));
    writeSoftwareUpdateCheckMatch(platform, false, "alice");
    EXPECT_EQ(*state(),
              plist::Value(Dictionary{{"LastRun", "x"}, {"softwareupdateCheckMatch", false}}));
    writeSoftwareUpdateError(platform, 0, "alice");
    EXPECT_EQ(*state(), plist::Value(Dictionary{{"LastRun", "x"}, {"softwareupdateError", 0}}));
    clearSoftwareUpdateStatus(platform, "alice");
    EXPECT_EQ(*state(), plist::Value(Dictionary{{"LastRun", "x"}}));
    EXPECT_EQ(mac.log.entries(),
              (Lines{"⚠️  softwareupdateError written to runtime plist: 77",
                     "ℹ️  softwareupdateCheckMatch written to runtime plist: false",
                     "⚠️  softwareupdateError written to runtime plist: 0",
                     "✅  softwareupdateError and softwareupdateCheckMatch cleared from runtime "
                     "plist"}));
}

} // namespace
} // namespace veltrane::engine
