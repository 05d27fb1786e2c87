#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings_window/model/SettingsSave.hpp"
#include "testkit/LaunchctlCalls.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/SettingsFiles.hpp"
#include "unit/settings_window/MissingControls.hpp"
#include "unit/settings_window/SaveRecorder.hpp"

#include <gtest/gtest.h>

namespace veltrane::settings_window {
namespace {

using namespace std::chrono_literals;
using testing::Launchctl;

const std::string userSettings =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";
const std::string& userAgent = testing::mac_path::aliceLaunchAgent;

enum class Afterwards { KeepsRunning, Quits, Relaunches };

TEST(SaveLaunchAgent, TheSwitchInstallsOrRemovesTheAgentAndHandsTheApplicationOver) {
    const struct {
        const char* name;
        bool loaded;
        bool saved;
        bool systemAgent;
        std::function<void(testing::MacWithStandIns&)> prepare;
        bool installedAfter;
        Launchctl launchctl;
        Afterwards afterwards;
        std::string failure; // the start of the alert's text
    } cases[] = {
        {"switched on: installed, then quits", false, true, false, nullptr, true,
         Launchctl::Bootstrap, Afterwards::Quits, ""},
        {"switched off: removed, then relaunched", true, false, false,
         [](testing::MacWithStandIns& mac) { testing::writeFile(mac.onHost(userAgent), "agent"); },
         false, Launchctl::Bootout, Afterwards::Relaunches, ""},
        {"switched off but no relaunch on its way: removed, keeps running", true, false, false,
         [](testing::MacWithStandIns& mac) {
             testing::writeFile(mac.onHost(userAgent), "agent");
             std::filesystem::remove(mac.onHost("/bin/sh"));
         },
         false, Launchctl::Bootout, Afterwards::KeepsRunning, ""},
        {"kept on: installed when missing", true, true, false, nullptr, true, Launchctl::Bootstrap,
         Afterwards::KeepsRunning, ""},
        {"a system agent forces the user agent out", false, true, true,
         [](testing::MacWithStandIns& mac) { testing::writeFile(mac.onHost(userAgent), "agent"); },
         false, Launchctl::Bootout, Afterwards::KeepsRunning, ""},
        {"switched on but not installable: shown, keeps running", false, true, false,
         [](testing::MacWithStandIns& mac) {
             std::filesystem::remove_all(mac.onHost("/Users/alice/Library/LaunchAgents"));
             testing::writeFile(mac.onHost("/Users/alice/Library/LaunchAgents"), "a file");
         },
         false, Launchctl::None, Afterwards::KeepsRunning,
         "Failed to write Veltrane LaunchAgent plist: "},
    };
    for (const auto& c : cases) {
        testing::MacWithStandIns mac;
        const auto platform = mac.platform();
        auto settings = settings::defaultSettings(plist::Date{});
        settings.Main_Settings.front().enableVeltraneLaunchAgent = c.loaded;
        testing::writeSettings(mac.onHost(userSettings), settings);
        if (c.systemAgent) {
            testing::writeFile(mac.onHost("/Library/LaunchAgents/com.dorvik.veltrane.plist"), "");
        }
        if (c.prepare) {
            c.prepare(mac);
        }
        SettingsWindowModel model(platform, testing::failOnMissingControl);
        model.present(*settings::AppSettingsLoader(platform).load());
        model.registry().find<CheckboxModel>("enableVeltraneLaunchAgent")->checked = c.saved;
        testing::SaveRecorder window;
        saveSettings(model, platform, window.handlers);
        window.settle();

        EXPECT_EQ(std::filesystem::exists(mac.onHost(userAgent)), c.installedAfter) << c.name;
        EXPECT_EQ(mac.calls(), testing::launchctlCalls(mac.userUid(), c.launchctl)) << c.name;
        EXPECT_TRUE(window.closed) << c.name;
        // Relaunched or handed to launchd, the running agent ends 0.3 s later, whoever started it.
        const bool quits = c.afterwards != Afterwards::KeepsRunning;
        ASSERT_EQ(window.queued.size(), quits ? 1u : 0u) << c.name;
        if (quits) {
            EXPECT_EQ(window.queued[0].delay, 300ms);
        }
        EXPECT_EQ(
            mac.logged("🔄 Veltrane LaunchAgent enabled — quitting for clean handoff to launchd"),
            c.afterwards == Afterwards::Quits)
            << c.name;
        if (c.afterwards == Afterwards::Relaunches) {
            // launchd's bootout ends an agent that launchd started: the next one is on its way.
            EXPECT_TRUE(testing::holdsInOrder(mac.log.entries(),
                                              {"✅ Relaunch script started — will reopen in 3s",
                                               "✅ Removed Veltrane LaunchAgent plist"}))
                << ::testing::PrintToString(mac.log.entries());
        }
        window.runQueued();
        EXPECT_EQ(window.terminated, quits) << c.name;
        EXPECT_EQ(mac.logged("🔄 Veltrane LaunchAgent disabling — app will be relaunched in 3s"),
                  c.afterwards == Afterwards::Relaunches)
            << c.name;
        EXPECT_EQ(mac.logged("✅ Relaunch script started — will reopen in 3s"),
                  c.afterwards == Afterwards::Relaunches)
            << c.name;
        if (c.failure.empty()) {
            EXPECT_TRUE(window.failures.empty()) << c.name;
        } else {
            ASSERT_EQ(window.failures.size(), 1u) << c.name;
            EXPECT_EQ(window.failures[0].first, "Could Not Install the LaunchAgent");
            EXPECT_TRUE(window.failures[0].second.starts_with(c.failure))
                << window.failures[0].second;
        }
    }
}

} // namespace
} // namespace veltrane::settings_window
