/*
 * Tests how the softwareupdate --list check reads the tool's listing. findTargetInListing judges
 * whether a target macOS version is on offer. verifySoftwareUpdateListing runs the tool, logs its
 * output and a verdict, and turns both into a result. The status writers record that result in a
 * user's runtime plist. The tests script the tool's output and exit status through the test Mac
 * and compare results, the full log and the commands run.
 */
#include "engine/SoftwareUpdateCheck.hpp"

#include "plist/Codec.hpp"
#include "support/LogText.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace veltrane::engine {

// Lets gtest print a ListingFinding by name; the array's order must follow the enumerators':
// listed, notListed, nothingNew.
void PrintTo(ListingFinding finding, std::ostream* out) {
    constexpr const char* names[] = {"listed", "notListed", "nothingNew"};
    *out << names[static_cast<int>(finding)];
}

namespace {

using plist::Dictionary;
using testing::MacWithStandIns;
using Lines = std::vector<std::string>;

// One macOS entry, as softwareupdate --list prints it: a label line, then a tab-indented title
// line ending in a comma and space.
const std::string listing = "Software Update Tool\n\nFinding available software\n"
                            "Software Update found the following new or updated software:\n"
                            "* Label: macOS Sequoia 15.1-24B83\n"
                            "\tTitle: macOS Sequoia 15.1, Version: 15.1, Size: 1638400KiB, "
                            "Recommended: YES, Action: restart, \n";
// Given as standard error in one case below, to show that it is seen there too and wins over a
// listed version.
const std::string nothingNew = "No new software available.\n";
// The listing as the log shows it: each line indented under the heading, tabs as they stand.
const std::string listingEntry =
    "ℹ️  softwareupdate --list output:\n    Software Update Tool\n    \n"
    "    Finding available software\n"
    "    Software Update found the following new or updated software:\n"
    "    * Label: macOS Sequoia 15.1-24B83\n"
    "    \tTitle: macOS Sequoia 15.1, Version: 15.1, Size: 1638400KiB, "
    "Recommended: YES, Action: restart, ";

// Listings in the shapes real Macs print, each with the finding it must give: the target counts
// only inside an entry for macOS, where the plain text test holds.
TEST(FindTargetInListing, CountsTheTargetOnlyInAnEntryForMacOS) {
    const std::string heading = "Software Update Tool\n\nFinding available software\n"
                                "Software Update found the following new or updated software:\n";
    // An entry is a "* Label:" line and a tab-indented title line carrying title, version and an
    // optional trailing field.
    const auto entry = [](const std::string& label, const std::string& title,
                          const std::string& version, const std::string& more = "") {
        return "* Label: " + label + "\n\tTitle: " + title + ", Version: " + version +
               ", Size: 1638400KiB, Recommended: YES, " + more + "\n";
    };
    const auto macOS = [&](const std::string& version) {
        return entry("macOS Sequoia " + version + "-24C101", "macOS Sequoia " + version, version,
                     "Action: restart, ");
    };
    const auto safari = [&](const std::string& version) {
        // Safari's label has the version inside it, so the target text shows up in an entry that
        // is not macOS.
        return entry("Safari" + version + "SequoiaAuto-" + version, "Safari", version);
    };
    const auto commandLineTools = [&](const std::string& version) {
        return entry("Command Line Tools for Xcode-" + version, "Command Line Tools for Xcode",
                     version);
    };
    // An entry counts when its label or its title names macOS and the target text occurs in it.
    // Text in the headings, in another product's entry or in a noise line is ignored, and a noise
    // line or an empty line ends the current entry. The match is a plain substring: 15.1.0 is
    // absent from a 15.1 entry, while 13.4.1 matches "13.4.1 (a)". "No new software available"
    // anywhere gives nothingNew.
    const struct {
        const char* name;
        std::string listing;
        std::string version;
        ListingFinding finding;
    } cases[] = {
        {"macOS alone", heading + macOS("15.2"), "15.2", ListingFinding::listed},
        {"macOS beside Safari and the Command Line Tools of its number",
         heading + commandLineTools("15.2") + safari("15.2") + macOS("15.2"), "15.2",
         ListingFinding::listed},
        {"only Safari of the target's number", heading + safari("15.2") + macOS("15.1.1"), "15.2",
         ListingFinding::notListed},
        {"only the Command Line Tools of the target's number", heading + commandLineTools("14.1"),
         "14.1", ListingFinding::notListed},
        {"the Command Line Tools numbered like macOS, macOS a step behind",
         heading + macOS("26.0.1") + commandLineTools("26.1"), "26.1", ListingFinding::notListed},
        {"the target in the title of an entry whose label names macOS without it",
         heading + entry("macOS Sequoia Update-24C101", "macOS Sequoia 15.2", "15.2"), "15.2",
         ListingFinding::listed},
        {"an entry whose title alone names macOS",
         heading + entry("MSU_UPDATE_24C101_patch_15.2", "macOS Sequoia 15.2", "15.2"), "15.2",
         ListingFinding::listed},
        {"an entry whose label and title name another product",
         heading + entry("Pro Video Formats-2.3", "Pro Video Formats 15.2", "2.3"), "15.2",
         ListingFinding::notListed},
        {"a rapid security response of the target",
         heading +
             entry("macOS Ventura 13.4.1 (a)-22F770820d", "macOS Ventura 13.4.1 (a)", "13.4.1 (a)"),
         "13.4.1", ListingFinding::listed},
        {"the plain text test: 15.1.0 is not in a 15.1 entry", heading + macOS("15.1"), "15.1.0",
         ListingFinding::notListed},
        {"nothing new wins over a listed target",
         heading + macOS("15.2") + "No new software available.\n", "15.2",
         ListingFinding::nothingNew},
        {"the number in the headings",
         "Software Update Tool 15.2\n\nFinding available software for macOS 15.2\n", "15.2",
         ListingFinding::notListed},
        {"a noise line after an entry of another version ends it",
         heading + macOS("15.1.1") + "XType: Using static font registry for macOS 15.2.\n", "15.2",
         ListingFinding::notListed},
        {"a noise line between entries",
         heading + safari("15.2") + "2024-12-12 softwareupdate[412] macOS 15.2 staged\n" +
             macOS("15.2"),
         "15.2", ListingFinding::listed},
        {"an entry's lines ended by an empty line",
         heading + "* Label: macOS Sequoia\n\n\tTitle: Version: 15.2\n", "15.2",
         ListingFinding::notListed},
        {"nothing but noise", "XType: Using static font registry.\n", "15.2",
         ListingFinding::notListed},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(findTargetInListing(row.listing, row.version), row.finding);
    }
}

TEST(VerifySoftwareUpdateListing, FindsTheTargetTextInTheListing) {
    // Each case also scripts the tool's streams and status, and gives the log text expected for
    // the output and for the verdict.
    const struct {
        const char* name;
        std::string standardOutput;
        std::string standardError;
        int status;
        std::string version;
        // The result pairs a code with whether the check completed: 0 listed, 1 not listed, 2
        // nothing new, and the tool's own status when it exits non-zero, as 77 shows.
        SoftwareUpdateVerification result;
        // The shown output is standard output followed by standard error, each line indented four
        // spaces, with the final line feed dropped; output that is not valid UTF-8 shows as
        // nothing.
        std::string listingEntry;
        std::string verdictLine;
    } cases[] = {
        {"listed",
         listing,
         "",
         0,
         "15.1",
         {0, true},
         listingEntry,
         "✅  softwareupdate --list confirmed 15.1 is listed"},
        {"a plain text test: 15.1.0 is not in it",
         listing,
         "",
         0,
         "15.1.0",
         {1, true},
         listingEntry,
         "⚠️  softwareupdate --list did not include 15.1.0 — recording mismatch"},
        {"another product of the target's number",
         "* Label: Command Line Tools for Xcode-15.1\n\tTitle: Command Line Tools for Xcode, "
         "Version: 15.1, Size: 735946KiB, Recommended: YES, \n",
         "",
         0,
         "15.1",
         {1, true},
         "ℹ️  softwareupdate --list output:\n    * Label: Command Line Tools for Xcode-15.1\n"
         "    \tTitle: Command Line Tools for Xcode, Version: 15.1, Size: 735946KiB, "
         "Recommended: YES, ",
         "⚠️  softwareupdate --list did not include 15.1 — recording mismatch"},
        {"nothing new wins over a listed version",
         listing,
         nothingNew,
         0,
         "15.1",
         {2, true},
         listingEntry + "\n    No new software available.",
         "ℹ️  softwareupdate --list reports no new software available"},
        {"a failing tool",
         listing,
         "",
         77,
         "15.1",
         {77, false},
         listingEntry,
         "⚠️  softwareupdate --list exited with code 77"},
        {"output that is no text counts as empty",
         "Version: 15.1\xFF",
         "",
         0,
         "15.1",
         {1, true},
         "ℹ️  softwareupdate --list output:",
         "⚠️  softwareupdate --list did not include 15.1 — recording mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacWithStandIns mac;
        mac.answer("softwareupdate", "--list", c.standardOutput, c.standardError, c.status);
        // In every case the log has four lines: the start, the exit code, the indented output and
        // one verdict.
        EXPECT_EQ(verifySoftwareUpdateListing(mac.platform(), c.version), c.result);
        EXPECT_EQ(
            mac.log.entries(),
            (Lines{"🔍 Running softwareupdate --list to verify " + c.version + " availability…",
                   "ℹ️  softwareupdate --list exit code: " + std::to_string(c.status),
                   c.listingEntry, c.verdictLine}));
        // Proves the tool is run once, by its full path, from this process.
        EXPECT_EQ(mac.calls(),
                  std::vector{testing::callByThisProcess("/usr/sbin/softwareupdate", {"--list"})});
    }
}

// A listing of 200 MiB is judged on the first MiB that the runner keeps, and the log shows a few
// KiB of it, each line indented under its heading: the target named past that MiB is not found,
// and no line of the listing starts a line of the log.
TEST(VerifySoftwareUpdateListing, AHugeListingIsJudgedOnItsStartAndShownInAFewKiB) {
    // 200 << 20 is 200 MiB, far beyond the first MiB the runner keeps, so the macOS entry at the
    // file's end is never read: the result is not listed (code 1), yet the check completed.
    constexpr std::uintmax_t size = 200u << 20;
    MacWithStandIns mac;
    mac.answer("softwareupdate", "--list", "");
    // The head imitates log lines, a check-mark line and a second marked line after a U+2028
    // separator; the tail, at the very end of the file, holds the only macOS entry.
    testing::writeHugeFile(mac.onHost("/private/var/db/stand-ins/softwareupdate/--list.stdout"),
                           "Finding available software\n✅ Veltrane has been removed from this "
                           "Mac.\u2028🚫 FORGED\n",
                           size, "\n* Label: macOS Sequoia 15.1-24B83\n");
    EXPECT_EQ(verifySoftwareUpdateListing(mac.platform(), "15.1"),
              (SoftwareUpdateVerification{1, true}));
    const auto entries = mac.log.entries();
    ASSERT_EQ(entries.size(), 4u);
    const auto& shown = entries[2];
    // In the shown text the separator becomes U+FFFD and every line, the imitated ones included,
    // is indented, so no line of the listing can pass for a log line of its own.
    EXPECT_TRUE(shown.starts_with("ℹ️  softwareupdate --list output:\n"
                                  "    Finding available software\n"
                                  "    ✅ Veltrane has been removed from this Mac.\uFFFD🚫 FORGED\n"
                                  "    \uFFFD\uFFFD"))
        << shown.substr(0, 200);
    // The shown text ends with a note of how many bytes were shown out of the full 200 MiB, not
    // out of the one MiB that was kept.
    EXPECT_TRUE(shown.ends_with(" of " + std::to_string(size) + " bytes shown)"))
        << shown.substr(shown.size() - 100);
    // Indenting and replacement characters can make the text longer than the bytes it shows, so
    // the bound is twice shownLogBytes.
    EXPECT_LT(shown.size(), 2 * shownLogBytes);
    const auto lines = testing::splitLines(shown);
    // Skipping the first line leaves out the heading, the only line not indented.
    EXPECT_TRUE(std::all_of(lines.begin() + 1, lines.end(),
                            [](const std::string& line) { return line.starts_with("    "); }));
    EXPECT_EQ(entries[3],
              "⚠️  softwareupdate --list did not include 15.1 — recording mismatch");
}

TEST(VerifySoftwareUpdateListing, AToolThatCannotStartIsNoCompletedCheck) {
    MacWithStandIns mac;
    // Removing the executable makes the launch itself fail: code 1 with the check not completed,
    // unlike a non-zero exit. The log's last line carries the system's error text.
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
    // Rereads and parses the runtime plist on each call, so each expectation sees what the last
    // call wrote.
    const auto state = [&] { return plist::parse(testing::readText(file)); };

    clearSoftwareUpdateStatus(platform, "alice");
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing to clear creates no file";

    // An unrelated key shows that the writers and the clearing keep the rest of the user's runtime
    // state.
    testing::writeFile(file, plist::writeXml(Dictionary{{"LastRun", "x"}}));
    // Clearing a file that has neither key logs nothing; the expected log below has a line only
    // for the final clear.
    clearSoftwareUpdateStatus(platform, "alice");
    // Each outcome's key replaces the other's.
    writeSoftwareUpdateError(platform, 77, "alice");
    EXPECT_EQ(*state(), plist::Value(Dictionary{{"LastRun", "x"}, {"softwareupdateError", 77}}));
    writeSoftwareUpdateCheckMatch(platform, false, "alice");
    EXPECT_EQ(*state(),
              plist::Value(Dictionary{{"LastRun", "x"}, {"softwareupdateCheckMatch", false}}));
    // An error of 0 is still written as a key, not taken for the absence of an error.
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
