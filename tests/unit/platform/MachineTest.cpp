/*
 * Tests SimulatedMachine, which reads machine facts from files under the simulated Mac root: the
 * hardware UUID from a plist under private/var/db, the system version from SystemVersion.plist,
 * the time zone from the etc/localtime link and languages from preference plists. The fixture's
 * passwd line gives uid 501 a home under Users, where the user's own preferences are looked up.
 * Facts are read anew on each call, so a test rewrites a file and checks again with the same
 * machine.
 */
#include "platform/simulated/SimulatedMachine.hpp"
#include "platform/simulated/SimulatedUsers.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace veltrane::platform::simulated {
namespace {

using testing::TemporaryFolder;
using testing::writeFile;

// Wraps a body in the XML header and plist element that each test file needs.
std::string plistOf(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "\n</plist>\n";
}

class SimulatedMachineTest : public ::testing::Test {
protected:
    SimulatedMachineTest() {
        writeFile(folder.path() / "etc/passwd", "alice:*:501:20:Alice:/Users/alice:/bin/zsh\n");
    }
    TemporaryFolder folder;
    // Members are built in declaration order, so each one is made after the ones it is given.
    MacPaths paths{folder.path(), "/Applications/Veltrane.app"};
    SimulatedUsers users{paths, 501};
    SimulatedMachine machine{paths, users};
};

std::tuple<std::int64_t, std::int64_t, std::int64_t> numbersOf(const Machine& machine) {
    const auto version = machine.operatingSystemVersion();
    return {version.major, version.minor, version.patch};
}

TEST_F(SimulatedMachineTest, FactsComeFromTheMacsOwnFiles) {
    // With no files written the version reads 0.0.0 and the UUID is empty.
    EXPECT_EQ(numbersOf(machine), std::make_tuple(0, 0, 0));
    EXPECT_EQ(machine.hardwareUUID(), std::nullopt);
    writeFile(folder.path() / "private/var/db/simulated-machine.plist",
              plistOf("<dict><key>HardwareUUID</key><string>ABC-123</string></dict>"));
    EXPECT_EQ(machine.hardwareUUID(), "ABC-123");

    // Missing parts read as 0, a part that is no number reads as 0, an empty version gives all
    // zeros, and parts past the third are ignored.
    const std::pair<std::string, std::tuple<std::int64_t, std::int64_t, std::int64_t>> versions[] =
        {{"15.0.1", {15, 0, 1}}, {"15.1", {15, 1, 0}}, {"26", {26, 0, 0}},
         {"15.x.2", {15, 0, 2}}, {"", {0, 0, 0}},      {"15.1.2.3", {15, 1, 2}}};
    for (const auto& [productVersion, numbers] : versions) {
        writeFile(folder.path() / "System/Library/CoreServices/SystemVersion.plist",
                  plistOf("<dict><key>ProductVersion</key><string>" + productVersion +
                          "</string></dict>"));
        EXPECT_EQ(numbersOf(machine), numbers) << productVersion;
    }
}

TEST_F(SimulatedMachineTest, TimeZoneIsTheNameAtTheEndOfTheLocaltimeLink) {
    // No localtime link yet, so the zone falls back to UTC.
    EXPECT_EQ(machine.timeZone(), "UTC");
    std::filesystem::create_directories(folder.path() / "etc");
    const auto link = folder.path() / "etc/localtime";
    // The zone is what follows a zoneinfo folder in the link's target; nothing after it, or no
    // zoneinfo at all, gives UTC.
    for (const auto& [target, zone] : std::vector<std::pair<std::string, std::string>>{
             {"/var/db/timezone/zoneinfo/Europe/Berlin", "Europe/Berlin"},
             {"/usr/share/zoneinfo/America/Argentina/Buenos_Aires",
              "America/Argentina/Buenos_Aires"},
             {"/usr/share/zoneinfo/", "UTC"},
             {"/somewhere/else", "UTC"}}) {
        // create_symlink fails on an existing path, so the previous link goes first.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(target, link);
        EXPECT_EQ(machine.timeZone(), zone) << target;
    }
}

TEST_F(SimulatedMachineTest, LanguagesComeFromTheUserThenTheSystemThenEnglish) {
    // With neither preferences file, English is the only language.
    EXPECT_EQ(machine.languages(), std::vector<std::string>{"en"});
    const auto languagesOf = [](const std::string& items) {
        return plistOf("<dict><key>AppleLanguages</key><array>" + items + "</array></dict>");
    };
    writeFile(folder.path() / "Library/Preferences/.GlobalPreferences.plist",
              languagesOf("<string>fr-FR</string>"));
    EXPECT_EQ(machine.languages(), std::vector<std::string>{"fr-FR"});
    const auto userFile =
        folder.path() / "Users/alice/Library/Preferences/.GlobalPreferences.plist";
    writeFile(userFile, languagesOf(""));
    // An empty user list names no language, so the system's list is used.
    EXPECT_EQ(machine.languages(), std::vector<std::string>{"fr-FR"}) << "an empty list names none";
    writeFile(userFile, languagesOf("<string>de-CH</string><string>en-GB</string>"));
    // A non-empty user list replaces the system's whole, in its own order.
    EXPECT_EQ(machine.languages(), (std::vector<std::string>{"de-CH", "en-GB"}));
}

} // namespace
} // namespace veltrane::platform::simulated
