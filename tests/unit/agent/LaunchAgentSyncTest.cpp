#include "agent/LaunchAgentSync.hpp"

#include "agent/LaunchAgentTexts.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/LaunchctlCalls.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "unit/agent/AgentFiles.hpp"

#include <gtest/gtest.h>

namespace veltrane::agent {
namespace {

using testing::Launchctl;

// The user-level agent plist path of the test user, which the sync creates or removes.
const std::string& userAgent = testing::mac_path::aliceLaunchAgent;

// The three kinds of settings file a case can start from.
enum class Settings { SwitchOn, SwitchOff, Undecodable };

TEST(LaunchAgentSync, TheUserAgentFollowsTheSwitchUnlessASystemAgentIsThere) {
    const struct {
        const char* name;
        Settings settings;
        bool systemAgent;
        bool userAgentBefore;
        bool userAgentAfter;
        // A single expected action; `launchctlCalls` expands it into the full list of calls for
        // the user's uid.
        Launchctl launchctl;
        // Lines that must be in the log; other lines and their order are not checked.
        std::vector<std::string> logged;
    } cases[] = {
        {"switched on: installed",
         Settings::SwitchOn,
         false,
         false,
         true,
         Launchctl::Bootstrap,
         {"✅ Veltrane LaunchAgent bootstrapped"}},
        {"switched on and installed: left alone",
         Settings::SwitchOn,
         false,
         true,
         true,
         Launchctl::None,
         {"ℹ️  Veltrane LaunchAgent already installed at " + userAgent}},
        {"switched off: removed",
         Settings::SwitchOff,
         false,
         true,
         false,
         Launchctl::Bootout,
         {"✅ Removed Veltrane LaunchAgent plist"}},
        {"switched off and absent: nothing to do",
         Settings::SwitchOff,
         false,
         false,
         false,
         Launchctl::None,
         {"ℹ️  Veltrane LaunchAgent plist not present — nothing to remove"}},
        {"a system agent forces the user agent out",
         Settings::SwitchOn,
         true,
         true,
         false,
         Launchctl::Bootout,
         {"ℹ️  System-level Veltrane LaunchAgent detected at "
          "/Library/LaunchAgents/com.dorvik.veltrane.plist — user-level management disabled",
          "⚠️  System-level LaunchAgent detected — force-removing user-level agent if "
          "present",
          "✅ Removed Veltrane LaunchAgent plist"}},
        {"a system agent and no user agent",
         Settings::SwitchOn,
         true,
         false,
         false,
         Launchctl::None,
         {"ℹ️  Veltrane LaunchAgent plist not present — nothing to remove"}},
        {"settings that do not decode change nothing",
         Settings::Undecodable,
         false,
         true,
         true,
         Launchctl::None,
         {"❌ Plist found at " + testing::agent_files::settingsPlist +
          " but could not be decoded — returning nil"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MacWithStandIns mac;
        const auto settingsFile = mac.onHost(testing::agent_files::settingsPlist);
        if (c.settings == Settings::Undecodable) {
            // Text that is no property list, so the sync's settings load fails and it changes
            // nothing.
            testing::writeFile(settingsFile, "not a property list");
        } else {
            // Default settings with a fixed date; only the agent switch differs between cases.
            auto settings = settings::defaultSettings(plist::Date{0});
            settings.Main_Settings.front().enableVeltraneLaunchAgent =
                c.settings == Settings::SwitchOn;
            testing::agent_files::writeSettings(settingsFile, settings);
        }
        if (c.systemAgent) {
            // Only the file's presence counts; its content is arbitrary.
            testing::writeFile(mac.onHost(std::string(systemLaunchAgentPath)), "system agent");
        }
        if (c.userAgentBefore) {
            testing::writeFile(mac.onHost(userAgent), "user agent");
        }
        const auto platform = mac.platform();
        // The user agent is built from the same platform, so it sees the same fake root and uid.
        syncVeltraneLaunchAgent(platform, UserLaunchAgent(platform));

        EXPECT_EQ(std::filesystem::exists(mac.onHost(userAgent)), c.userAgentAfter);
        // The whole call list is compared, so any extra `launchctl` call fails the case, and so
        // does a missing one.
        EXPECT_EQ(mac.calls(), testing::launchctlCalls(mac.userUid(), c.launchctl));
        for (const auto& line : c.logged) {
            EXPECT_TRUE(mac.logged(line)) << line;
        }
    }
}

} // namespace
} // namespace veltrane::agent
