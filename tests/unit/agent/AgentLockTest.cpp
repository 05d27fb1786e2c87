#include "agent/AgentLock.hpp"

#include "agent/Relaunch.hpp"
#include "testkit/InProcessMac.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/UserProcesses.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane::agent {
namespace {

using Lines = std::vector<std::string>;

const std::string lockFile = "/Users/alice/Library/Preferences/com.dorvik.veltrane-agent.lock";
const std::string anotherRuns =
    "ℹ️  Another Veltrane agent runs for this user — this one ends";

TEST(AgentLock, OneAgentHoldsItUntilItEnds) {
    testing::InProcessMac mac;
    const auto platform = mac.platform();
    {
        const auto first = claimAgentLock(platform);
        EXPECT_TRUE(first.held);
        EXPECT_FALSE(first.anotherAgentRuns);
        const auto second = claimAgentLock(platform);
        EXPECT_FALSE(second.held);
        EXPECT_TRUE(second.anotherAgentRuns);
        EXPECT_EQ(mac.log.entries(), Lines{anotherRuns});
    }
    const auto afterTheEnd = claimAgentLock(platform);
    EXPECT_TRUE(afterTheEnd.held);
    EXPECT_EQ(mac.log.entries(), Lines{anotherRuns});
}

TEST(AgentLock, AMissingPreferencesFolderIsMade) {
    testing::InProcessMac mac;
    std::filesystem::remove_all(mac.onHost("/Users/alice/Library"));
    EXPECT_TRUE(claimAgentLock(mac.platform()).held);
    EXPECT_TRUE(std::filesystem::is_regular_file(mac.onHost(lockFile)));
}

// Any process that can open the lock file can hold it, which would keep alice's agents off: no
// other user can open hers, neither a new one nor one an earlier version left readable by all.
TEST(AgentLock, AnotherUserCannotHoldIt) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "another user's process needs tests that run as root";
    }
    constexpr uid_t alice = 501;
    constexpr uid_t another = 503;
    for (const bool leftReadable : {false, true}) {
        SCOPED_TRACE(leftReadable ? "left readable by all" : "made by her agent");
        testing::InProcessMac mac;
        // Other users may walk to the lock file, as on a Mac.
        ASSERT_EQ(::chmod(mac.root().c_str(), 0755), 0);
        const auto file = mac.onHost(lockFile);
        if (leftReadable) {
            testing::writeFile(file, "");
            ASSERT_EQ(::chown(file.c_str(), alice, alice), 0);
            ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
            ASSERT_TRUE(testing::canHoldLock(file, another));
        }
        {
            const auto held = claimAgentLock(mac.platform());
            ASSERT_TRUE(held.held);
        }
        struct stat made {};
        ASSERT_EQ(::lstat(file.c_str(), &made), 0);
        EXPECT_EQ(made.st_uid, alice);
        EXPECT_EQ(made.st_mode & 07777, 0600U);
        EXPECT_FALSE(testing::canHoldLock(file, another));
        EXPECT_TRUE(claimAgentLock(mac.platform()).held)
            << ::testing::PrintToString(mac.log.entries());
    }
}

// The user's own links are not followed either: the agent then runs, as it would with no lock.
TEST(AgentLock, ALinkOnTheWayIsNotFollowedAndTheAgentRunsWithoutTheLock) {
    const struct {
        const char* name;
        std::string link;   // a Mac path
        std::string target; // a Mac path
    } cases[] = {
        {"in the lock file's place", lockFile, "/private/var/db/elsewhere.lock"},
        {"in the Preferences folder's place", "/Users/alice/Library/Preferences",
         "/private/var/db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::InProcessMac mac;
        std::filesystem::create_directories(mac.onHost("/private/var/db"));
        std::filesystem::remove_all(mac.onHost(c.link));
        std::filesystem::create_symlink(mac.onHost(c.target), mac.onHost(c.link));
        const auto lock = claimAgentLock(mac.platform());
        EXPECT_FALSE(lock.held);
        EXPECT_FALSE(lock.anotherAgentRuns);
        const auto entries = mac.log.entries();
        ASSERT_EQ(entries.size(), 1U);
        EXPECT_TRUE(entries.front().starts_with(
            "⚠️  The agent cannot make sure it is its user's only one, and runs: "))
            << entries.front();
        EXPECT_FALSE(std::filesystem::exists(mac.onHost("/private/var/db/elsewhere.lock")));
        EXPECT_FALSE(
            std::filesystem::exists(mac.onHost("/private/var/db/com.dorvik.veltrane-agent.lock")));
    }
}

// The new agent that the relaunch opens 3 s later is not turned away by the old one, which may end
// later than that; once it runs, a third is.
TEST(AgentLock, ARelaunchHandsTheLockToTheAgentItStarts) {
    testing::MacWithStandIns mac;
    const auto platform = mac.platform();
    const auto ending = claimAgentLock(platform);
    ASSERT_TRUE(ending.held);
    relaunchApp(platform);
    const auto relaunched = claimAgentLock(platform);
    EXPECT_TRUE(relaunched.held);
    EXPECT_TRUE(claimAgentLock(platform).anotherAgentRuns);
    EXPECT_EQ(mac.log.entries(),
              (Lines{"✅ Relaunch script started — will reopen in 3s", anotherRuns}));
}

} // namespace
} // namespace veltrane::agent
