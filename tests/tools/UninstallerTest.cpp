#include "tools/Uninstaller.hpp"

#include "BundleArchives.hpp"
#include "FakePrompts.hpp"
#include "ToolHost.hpp"
#include "tools/UninstallerSteps.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace veltrane::tools {

using settings_window::Alert;
using settings_window::AlertStyle;
namespace {

using testing::callByThisProcess;
using testing::MacWithStandIns;
using Lines = std::vector<std::string>;

const std::string alice = "/Users/alice";

// The uninstaller's work folders in a home folder.
std::vector<std::filesystem::path> workFolders(const MacWithStandIns& mac,
                                               const std::string& home = alice) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(mac.onHost(home))) {
        if (entry.path().filename().string().starts_with(".VeltraneUninstaller-")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Runs the uninstaller once, to its end.
std::vector<Alert> uninstall(const platform::Platform& platform) {
    testing::ToolHost host;
    testing::FakePrompts prompts;
    const auto context = host.context(platform);
    {
        Uninstaller uninstaller(context, prompts);
        uninstaller.launchVeltraneUninstaller();
        host.settle();
    }
    return prompts.alerts();
}

TEST(Uninstaller, RunsTheBundlesScriptWithAdministratorPrivilegesAndKeepsItsFolder) {
    MacWithStandIns mac;
    for (const auto* file : {"/Library/LaunchAgents/com.dorvik.veltrane.plist",
                             "/Library/LaunchAgents/com.dorvik.veltrane.headless.plist",
                             "/Library/Preferences/com.dorvik.veltrane.settings.plist",
                             "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist",
                             "/Users/alice/Library/Preferences/com.dorvik.veltrane-runtime.plist",
                             "/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist"}) {
        testing::writeFile(mac.onHost(file), "present");
    }
    testing::writeFile(
        mac.onHost("/Library/Managed Preferences/com.dorvik.veltrane.settings.plist"),
        "the profile's");

    EXPECT_TRUE(uninstall(mac.platform()).empty());

    const auto folders = workFolders(mac);
    ASSERT_EQ(folders.size(), 1u);
    const auto name = folders[0].filename().string();
    EXPECT_EQ(name.size(), std::string(".VeltraneUninstaller-").size() + 36) << name;
    const auto script = alice + "/" + name + "/Veltrane Uninstaller.sh";
    EXPECT_TRUE(std::filesystem::exists(mac.onHost(script))) << "the folder stays after a run";
    EXPECT_EQ(mac.log.entries(),
              (Lines{"✅ Running Veltrane Uninstaller via osascript from " + script,
                     "✅ Veltrane Uninstaller script completed successfully"}));
    const auto calls = mac.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0],
              callByThisProcess("/usr/bin/osascript", uninstallerOsascriptArguments(script)));

    for (const auto* gone :
         {"/Applications/Veltrane.app", "/Library/LaunchAgents/com.dorvik.veltrane.plist",
          "/Library/LaunchAgents/com.dorvik.veltrane.headless.plist",
          "/Library/Preferences/com.dorvik.veltrane.settings.plist",
          "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist",
          "/Users/alice/Library/Preferences/com.dorvik.veltrane-runtime.plist",
          "/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist"}) {
        EXPECT_FALSE(std::filesystem::exists(mac.onHost(gone))) << gone;
    }
    EXPECT_TRUE(std::filesystem::exists(
        mac.onHost("/Library/Managed Preferences/com.dorvik.veltrane.settings.plist")));
    const auto bootout =
        callByThisProcess("/bin/launchctl", {"bootout", "gui/" + std::to_string(mac.userUid()) +
                                                            "/com.dorvik.veltrane"});
    EXPECT_NE(std::ranges::find(calls, bootout), calls.end());
}

TEST(Uninstaller, EachFailureHasItsAlertAndRemovesTheFolderButACancelKeepsIt) {
    using archives::ArchiveEntry;
    const struct {
        const char* name;
        std::function<void(MacWithStandIns&)> prepare;
        std::optional<Alert> alert;
        std::string logged; // the last log line
        bool keepsFolder;
    } cases[] = {
        {"the wrong password",
         [](MacWithStandIns& mac) {
             testing::replaceBundleArchive(mac, "VeltraneResource.zip",
                                           {{"Veltrane Uninstaller.sh", "exit 0", 0755}},
                                           "another password");
         },
         Alert{AlertStyle::Critical, "Could Not Launch Uninstaller",
               "The archive could not be extracted (unzip exit code 82)."},
         "❌ unzip exited with status 82 — wrong password or corrupt archive", false},
        {"a script only inside a hidden folder",
         [](MacWithStandIns& mac) {
             testing::replaceBundleArchive(mac, "VeltraneResource.zip",
                                           {{".hidden/", "", 0755, ArchiveEntry::Kind::Folder},
                                            {".hidden/Veltrane Uninstaller.sh", "exit 0", 0755},
                                            {"Other/readme.txt", "nothing here", 0644}},
                                           testing::bundlePassword(mac));
         },
         Alert{AlertStyle::Critical, "Uninstaller Not Found",
               "\"Veltrane Uninstaller.sh\" was not found inside the extracted archive."},
         "❌ Veltrane Uninstaller.sh not found inside extracted archive", false},
        {"the administrator prompt cancelled",
         [](MacWithStandIns& mac) {
             mac.answer("osascript", "-e", "", "0:1: execution error: User canceled. (-128)\n", 1);
         },
         std::nullopt,
         "❌ osascript exited with status 1: 0:1: execution error: User canceled. (-128)", true},
        {"a script that fails with a message",
         [](MacWithStandIns& mac) {
             mac.answer("osascript", "-e", "", "\n  rm: cannot remove the app  \n", 1);
         },
         Alert{AlertStyle::Critical, "Uninstaller Failed", "rm: cannot remove the app"},
         "❌ osascript exited with status 1: rm: cannot remove the app", false},
        {"a script that fails silently",
         [](MacWithStandIns& mac) { mac.answer("osascript", "-e", "", "", 3); },
         Alert{AlertStyle::Critical, "Uninstaller Failed",
               "The uninstaller script exited with a non-zero status (3)."},
         "❌ osascript exited with status 3: ", false},
        {"osascript missing",
         [](MacWithStandIns& mac) { std::filesystem::remove(mac.onHost("/usr/bin/osascript")); },
         Alert{AlertStyle::Critical, "Could Not Launch Uninstaller", ""},
         "❌ Failed to run osascript: ", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        MacWithStandIns mac;
        row.prepare(mac);
        const auto alerts = uninstall(mac.platform());
        ASSERT_EQ(alerts.size(), row.alert ? 1u : 0u);
        if (row.alert && row.alert->body.empty()) {
            EXPECT_EQ(alerts[0].title, row.alert->title);
            EXPECT_TRUE(
                alerts[0].body.starts_with("The osascript process could not be started.\n\n"))
                << alerts[0].body;
        } else if (row.alert) {
            EXPECT_EQ(alerts[0], *row.alert);
        }
        ASSERT_FALSE(mac.log.entries().empty());
        EXPECT_TRUE(mac.log.entries().back().starts_with(row.logged)) << mac.log.entries().back();
        EXPECT_EQ(workFolders(mac).size(), row.keepsFolder ? 1u : 0u);
        EXPECT_TRUE(std::filesystem::exists(mac.onHost("/Applications/Veltrane.app")));
    }
}

TEST(Uninstaller, AHomeFolderNamedLikeShellSyntaxRunsNoCommand) {
    MacWithStandIns mac;
    const auto marker = mac.onHost("/marker");
    const std::string home = "/Users/Q\"x$(touch " + marker.string() + ")";
    testing::writeFile(mac.onHost("/etc/passwd"), testing::readText(mac.onHost("/etc/passwd")) +
                                                      "quinn:*:502:502:Quinn:" + home +
                                                      ":/bin/zsh\n");
    std::filesystem::create_directories(mac.onHost(home));
    platform::simulated::SimulatedMac asQuinn(mac.root(), "/Applications/Veltrane.app", 502);

    EXPECT_TRUE(uninstall(asQuinn.platformWith(mac.clock, mac.log, mac.http)).empty());
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists(mac.onHost("/Applications/Veltrane.app")))
        << "the script itself ran";
    EXPECT_EQ(workFolders(mac, home).size(), 1u);
}

// Quitting during the administrator prompt must not wait for it: the run is a job of the
// process's one background, which the agent's end does not wait for.
TEST(Uninstaller, ARunIsAJobOfTheProcesssBackgroundAndTheClickReturnsAtOnce) {
    MacWithStandIns mac;
    mac.delay("osascript", "-e", std::chrono::seconds(2));
    testing::ToolHost host;
    testing::FakePrompts prompts;
    const auto platform = mac.platform();
    const auto context = host.context(platform);
    Uninstaller uninstaller(context, prompts);
    const auto clicked = std::chrono::steady_clock::now();
    uninstaller.launchVeltraneUninstaller();
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, std::chrono::seconds(1));
    EXPECT_TRUE(host.loop.busy());
    host.settle();
    EXPECT_TRUE(mac.logged("✅ Veltrane Uninstaller script completed successfully"));
}

TEST(Uninstaller, AMissingArchiveIsToldAtOnceAndCreatesNothing) {
    MacWithStandIns mac;
    std::filesystem::remove(mac.onHost(testing::resources + "/VeltraneResource.zip"));
    EXPECT_EQ(uninstall(mac.platform()),
              (std::vector<Alert>{{AlertStyle::Critical, "Uninstaller Not Found",
                                   "\"VeltraneResource.zip\" could not be located in the app "
                                   "bundle's Resources folder."}}));
    EXPECT_TRUE(mac.logged("❌ VeltraneResource.zip not found in app bundle Resources"));
    EXPECT_TRUE(workFolders(mac).empty());
}

} // namespace
} // namespace veltrane::tools
