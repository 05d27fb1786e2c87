/*
 * Tests the passwd parser and a simulated user database rooted in a temporary folder. The fixture
 * writes an etc/passwd holding root and alice under that root. Each test builds SimulatedUsers
 * from those paths and a real uid, and the console-user test also writes a machine plist there.
 */
#include "platform/simulated/PasswdFile.hpp"
#include "platform/simulated/SimulatedUsers.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace veltrane::platform::simulated {
namespace {

using testing::TemporaryFolder;
using testing::writeFile;

TEST(Passwd, ReadsWellFormedEntriesAndPassesOverTheRest) {
    // Comment lines, the blank line, the five-field entry, the non-numeric uid and the empty name
    // are passed over, and the final entry counts even without a trailing newline.
    const auto users = parsePasswd("##\n# User Database\n##\n"
                                   "nobody:*:-2:-2:Unprivileged User:/var/empty:/usr/bin/false\n"
                                   "root:*:0:0:System Administrator:/var/root:/bin/sh\n"
                                   "short:*:5:5:/Users/short\n"
                                   "letters:*:50x:20:L:/Users/letters:/bin/zsh\n"
                                   ":*:7:7:No name:/Users/none:/bin/zsh\n"
                                   "\n"
                                   "alice:*:501:20:Alice:/Users/alice:/bin/zsh");
    // The id -2 wraps to 2^32 - 2 = 4294967294, so ids come back as unsigned 32-bit values.
    const std::vector<User> expected{{"nobody", 4294967294u, 4294967294u, "/var/empty"},
                                     {"root", 0, 0, "/var/root"},
                                     {"alice", 501, 20, "/Users/alice"}};
    EXPECT_EQ(users, expected);
}

class SimulatedUsersTest : public ::testing::Test {
protected:
    SimulatedUsersTest() {
        writeFile(folder.path() / "etc/passwd",
                  "root:*:0:0:System Administrator:/var/root:/bin/sh\n"
                  "alice:*:501:20:Alice:/Users/alice:/bin/zsh\n");
    }
    void setConsoleUser(const std::string& entry) {
        writeFile(folder.path() / "private/var/db/simulated-machine.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
                      entry + "</dict>\n</plist>\n");
    }

    TemporaryFolder folder;
    // Declared after folder, and members initialize in declaration order, so folder already exists
    // when its path is taken here.
    MacPaths paths{folder.path(), "/Applications/Veltrane.app"};
};

TEST_F(SimulatedUsersTest, TheProcessUserIsTheEntryOfTheRealUid) {
    EXPECT_EQ(SimulatedUsers(paths, 501).processUser()->home, "/Users/alice");
    EXPECT_FALSE(SimulatedUsers(paths, 501).hasRootRights());
    EXPECT_EQ(SimulatedUsers(paths, 0).processUser()->name, "root");
    EXPECT_TRUE(SimulatedUsers(paths, 0).hasRootRights());
    // A uid with no passwd entry yields no process user rather than an error.
    EXPECT_EQ(SimulatedUsers(paths, 777).processUser(), std::nullopt);
    EXPECT_EQ(SimulatedUsers(paths, 0).byName("alice")->uid, 501u);
}

TEST_F(SimulatedUsersTest, ConsoleUserIsSomeoneTheDatabaseKnows) {
    const SimulatedUsers users(paths, 0);
    EXPECT_EQ(users.consoleUser(), std::nullopt) << "no machine plist: nobody is logged in";

    // Only a non-empty string naming a user in the passwd counts; an unknown name, a missing key
    // or an integer value all give nobody.
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"<key>ConsoleUser</key><string>alice</string>", "alice"},
        {"<key>ConsoleUser</key><string></string>", std::nullopt},
        {"<key>ConsoleUser</key><string>mallory</string>", std::nullopt},
        {"<key>HardwareUUID</key><string>X</string>", std::nullopt},
        {"<key>ConsoleUser</key><integer>501</integer>", std::nullopt},
    };
    for (const auto& [entry, name] : cases) {
        SCOPED_TRACE(entry);
        // The same users object sees each rewrite, so consoleUser reads the plist on every call
        // rather than once at construction.
        setConsoleUser(entry);
        const auto user = users.consoleUser();
        EXPECT_EQ(user ? std::optional(user->name) : std::nullopt, name);
    }
}

} // namespace
} // namespace veltrane::platform::simulated
