#include "tools/InstallerPackage.hpp"

#include "FolderSwap.hpp"
#include "PackageContents.hpp"
#include "ToolFixture.hpp"
#include "agent/LaunchAgentTexts.hpp"
#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/DeploymentConfiguration.hpp"
#include "settings/SettingsCoding.hpp"
#include "testkit/HeldStandIn.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/ShortTimeLimits.hpp"
#include "tools/ExportActions.hpp"
#include "tools/ExportAlerts.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace veltrane::tools {

using settings_window::FilePanel;
namespace {

using testing::callByThisProcess;
using testing::MacWithStandIns;
using testing::PackageContents;

const std::string executable = "/Applications/Veltrane.app/Contents/MacOS/Veltrane";
const std::string desktop = "/Users/alice/Desktop";

settings::AppSettings settingsAt(std::optional<std::string> dailyRunTime) {
    auto settings = settings::defaultSettings(plist::Date{800000000});
    settings.Main_Settings[0].dailyRunTime = std::move(dailyRunTime);
    return settings;
}

// The work folders the builders leave in the temporary folder: none, after every build.
std::vector<std::string> workFolders(const MacWithStandIns& mac) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(mac.onHost("/private/tmp"))) {
        if (entry.path().filename().string().starts_with("veltrane-")) {
            left.push_back(entry.path().filename().string());
        }
    }
    return left;
}

class InstallerPackageTest : public testing::ToolFixture<ExportActions> {
protected:
    InstallerPackageTest() { std::filesystem::create_directories(mac.onHost(desktop)); }
};

TEST_F(InstallerPackageTest, EachPackageHoldsItsPayloadAndScriptWithExplicitModes) {
    host.controls = settingsAt("07:05");
    host.controls->Main_Settings.push_back(host.controls->Main_Settings[0]);
    host.controls->Main_Settings[1].companyName = "Second element";
    host.presented.settings = settingsAt("07:05");
    const struct {
        const char* name;
        std::function<void()> press;
        std::string package;
        std::string payload;
        std::string expected;
        std::optional<std::string> postinstall;
    } cases[] = {
        {"settings", [&] { actions.exportAsPKG(); }, desktop + "/Veltrane Settings.pkg",
         "payload/Library/Preferences/com.dorvik.veltrane.settings.plist",
         plist::writeXml(settings::encodeSettings(*host.controls)), std::nullopt},
        {"standard launch agent", [&] { actions.generateLaunchAgentPKG(); },
         desktop + "/Veltrane LaunchAgent.pkg",
         "payload/Library/LaunchAgents/com.dorvik.veltrane.plist",
         agent::standardLaunchAgentPlistXML(executable, settings::defaultTeamIdentifier),
         "/Library/LaunchAgents/com.dorvik.veltrane.plist"},
        {"headless launch agent", [&] { actions.generateHeadlessLaunchAgentPKG(); },
         desktop + "/Veltrane Headless LaunchAgent.pkg",
         "payload/Library/LaunchAgents/com.dorvik.veltrane.headless.plist",
         agent::headlessLaunchAgentPlistXML(executable, settings::defaultTeamIdentifier, 7, 5),
         "/Library/LaunchAgents/com.dorvik.veltrane.headless.plist"},
    };
    const auto umask = ::umask(0077); // the payload's modes are the package's, not the umask's
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        prompts.choices = {row.package};
        row.press();
        host.settle();
        ASSERT_EQ(prompts.alerts().back(), exportSuccessAlert(row.package));

        const PackageContents package(mac.onHost(row.package));
        EXPECT_EQ(package.text(row.payload), row.expected);
        EXPECT_EQ(package.mode(row.payload), 0644u);
        for (const auto* folder : {"payload", "payload/Library", "scripts"}) {
            EXPECT_EQ(package.mode(folder), 0755u) << folder;
        }
        EXPECT_EQ(package.mode(std::filesystem::path(row.payload).parent_path().string()), 0755u);
        if (row.postinstall) {
            EXPECT_EQ(package.text("scripts/postinstall"), postinstallScript(*row.postinstall));
            EXPECT_EQ(package.mode("scripts/postinstall"), 0755u);
        } else {
            EXPECT_TRUE(std::filesystem::is_empty(package / "scripts"));
        }
    }
    ::umask(umask);
    EXPECT_EQ(host.out.str(), "✅ PKG exported to " + desktop +
                                  "/Veltrane Settings.pkg\n"
                                  "✅ Launch agent PKG exported to " +
                                  desktop +
                                  "/Veltrane LaunchAgent.pkg\n"
                                  "✅ Headless launch agent PKG exported to " +
                                  desktop + "/Veltrane Headless LaunchAgent.pkg (run at 7:05)\n");
    EXPECT_TRUE(workFolders(mac).empty());
}

TEST_F(InstallerPackageTest, ThePostinstallScriptIsTheTwelveLinesByteForByte) {
    EXPECT_EQ(postinstallScript("/Library/LaunchAgents/com.dorvik.veltrane.plist"),
              "#!/bin/bash\n"
              "chown root:wheel /Library/LaunchAgents/com.dorvik.veltrane.plist\n"
              "chmod 644 /Library/LaunchAgents/com.dorvik.veltrane.plist\n"
              "\n"
              "PLIST=\"/Library/LaunchAgents/com.dorvik.veltrane.plist\"\n"
              "CURRENT_USER=$(stat -f%Su /dev/console)\n"
              "\n"
              "if [[ -f \"$PLIST\" ]]; then\n"
              "    su - \"$CURRENT_USER\" -c \"launchctl load -w '$PLIST'\"\n"
              "fi\n"
              "\n"
              "exit 0");
}

TEST_F(InstallerPackageTest, PkgbuildGetsItsArgumentsInOrderEachPathOneArgument) {
    const auto package = desktop + "/My Packages/Veltrane LaunchAgent.pkg";
    std::filesystem::create_directories(mac.onHost(desktop + "/My Packages"));
    const PackageBuilder builder(platform, host.out);
    ASSERT_FALSE(builder.buildLaunchAgentPackage(package));

    const auto calls = mac.calls();
    ASSERT_EQ(calls.size(), 1u);
    const auto& arguments = calls[0].arguments;
    ASSERT_EQ(arguments.size(), 11u);
    const auto work = arguments[1].substr(0, arguments[1].size() - std::string("/payload").size());
    EXPECT_TRUE(work.starts_with("/private/tmp/veltrane-launchagent-")) << work;
    EXPECT_EQ(work.size(), std::string("/private/tmp/veltrane-launchagent-").size() + 36);
    EXPECT_EQ(calls[0], callByThisProcess("/usr/bin/pkgbuild",
                                          pkgbuildArguments(work + "/payload",
                                                            "com.dorvik.veltrane.launchagent",
                                                            work + "/scripts", package)));
    EXPECT_EQ(pkgbuildArguments("/w/payload", "id", "/w/scripts", "/out.pkg"),
              (std::vector<std::string>{"--root", "/w/payload", "--install-location", "/",
                                        "--identifier", "id", "--version", "1.0", "--scripts",
                                        "/w/scripts", "/out.pkg"}));
}

TEST_F(InstallerPackageTest, TheHeadlessPackageRunsAtThePresentedTimeOrAtNine) {
    const struct {
        const char* name;
        std::optional<settings::AppSettings> presented;
        std::string runAt;
        int hour;
        int minute;
    } cases[] = {
        {"07:05", settingsAt("07:05"), "7:05", 7, 5},
        {"an hour out of range", settingsAt("25:00"), "9:00", 9, 0},
        {"no run time", settingsAt(std::nullopt), "9:00", 9, 0},
        {"no settings", std::nullopt, "9:00", 9, 0},
    };
    host.controls = settingsAt("18:30"); // the time picker's value plays no part
    const auto package = desktop + "/Veltrane Headless LaunchAgent.pkg";
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        host.out.str("");
        host.presented.settings = row.presented;
        prompts.choices = {package};
        actions.generateHeadlessLaunchAgentPKG();
        host.settle();
        EXPECT_EQ(host.out.str(), "✅ Headless launch agent PKG exported to " + package +
                                      " (run at " + row.runAt + ")\n");
        const PackageContents contents(mac.onHost(package));
        EXPECT_EQ(contents.text("payload/Library/LaunchAgents/com.dorvik.veltrane.headless.plist"),
                  agent::headlessLaunchAgentPlistXML(executable, settings::defaultTeamIdentifier,
                                                     row.hour, row.minute));
    }
}

TEST_F(InstallerPackageTest, AnExecutablePathWithXmlCharactersGivesALaunchAgentThatParses) {
    const platform::MacPaths other(mac.root(), "/Applications/R&D <Tools>.app");
    const platform::Platform elsewhere{
        other,         platform.users, platform.machine, platform.processes,
        platform.http, platform.log,   platform.clock};
    const auto package = desktop + "/Veltrane LaunchAgent.pkg";
    ASSERT_FALSE(PackageBuilder(elsewhere, host.out).buildLaunchAgentPackage(package));

    const PackageContents contents(mac.onHost(package));
    const auto parsed =
        plist::parse(contents.text("payload/Library/LaunchAgents/com.dorvik.veltrane.plist"));
    ASSERT_TRUE(parsed) << parsed.error().message;
    const auto* arguments =
        parsed->as<plist::Dictionary>()->at("ProgramArguments").as<plist::Array>();
    EXPECT_EQ(*(*arguments)[0].as<std::string>(),
              "/Applications/R&D <Tools>.app/Contents/MacOS/R&D <Tools>");
}

TEST_F(InstallerPackageTest, ALinkPutInPlaceOfTheWorkFolderItMadeRedirectsNothing) {
    const auto decoy = mac.onHost("/Users/alice/Decoy");
    std::filesystem::create_directories(decoy);
    ASSERT_EQ(::chmod(decoy.c_str(), 0755), 0);
    testing::swapNextFolderForLink("veltrane-launchagent-", decoy);
    const auto failed = PackageBuilder(platform, host.out)
                            .buildLaunchAgentPackage(desktop + "/Veltrane LaunchAgent.pkg");
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->message.find("a link is in the way"), std::string::npos) << failed->message;
    EXPECT_TRUE(std::filesystem::is_empty(decoy));
    EXPECT_EQ(testing::modeOf(decoy), 0755u);
    EXPECT_TRUE(mac.calls().empty());
}

TEST_F(InstallerPackageTest, AFailedBuildReportsItsErrorAndLeavesNoWorkFolder) {
    const auto package = desktop + "/Veltrane LaunchAgent.pkg";
    const struct {
        const char* name;
        std::function<void()> prepare;
        std::string bundle;
        int code;
        std::string message;
    } cases[] = {
        {"pkgbuild fails",
         [&] { mac.answer("pkgbuild", "--root", "", "pkgbuild: error: cannot write\n", 1); },
         "/Applications/Veltrane.app", 1, "pkgbuild failed:\npkgbuild: error: cannot write\n"},
        {"pkgbuild is killed",
         [&] { testing::writeFile(mac.onHost("/usr/bin/pkgbuild"), "#!/bin/sh\nkill -KILL $$\n"); },
         "/Applications/Veltrane.app", 9, "pkgbuild failed:\n"},
        {"pkgbuild is missing", [&] { std::filesystem::remove(mac.onHost("/usr/bin/pkgbuild")); },
         "/Applications/Veltrane.app", 2,
         "pkgbuild not found at /usr/bin/pkgbuild. Xcode Command Line Tools must be installed."},
        {"the executable path is not UTF-8", [] {}, "/Applications/Velt\xffrane.app", 1,
         "Failed to encode launch agent plist as UTF-8."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.prepare();
        const platform::MacPaths paths(mac.root(), row.bundle);
        const platform::Platform running{
            paths,         platform.users, platform.machine, platform.processes,
            platform.http, platform.log,   platform.clock};
        const auto failure = PackageBuilder(running, host.out).buildLaunchAgentPackage(package);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->domain, "LaunchAgentExport");
        EXPECT_EQ(failure->code, row.code);
        EXPECT_EQ(failure->message, row.message);
        EXPECT_TRUE(workFolders(mac).empty());
    }
    EXPECT_EQ(host.out.str(), "");
}

TEST_F(InstallerPackageTest, TheActionsReportAFailureAndDoNothingWhenCancelled) {
    host.controls = settingsAt("10:00");
    actions.exportAsPKG(); // no choice: the panel is cancelled
    host.settle();
    EXPECT_TRUE(mac.calls().empty());
    EXPECT_TRUE(prompts.alerts().empty());

    std::filesystem::remove(mac.onHost("/usr/bin/pkgbuild"));
    prompts.choices = {desktop + "/Veltrane Settings.pkg"};
    actions.exportAsPKG();
    host.settle();
    const std::string message =
        "pkgbuild not found at /usr/bin/pkgbuild. Xcode Command Line Tools must be installed.";
    EXPECT_EQ(host.out.str(), "❌ Failed to export pkg: " + message + "\n");
    EXPECT_EQ(prompts.alerts(), std::vector{exportFailureAlert(message)});
    EXPECT_EQ(prompts.panels.back(), (FilePanel{"Export as Installer Package",
                                                "Choose where to save the installer package",
                                                "Export", "Veltrane Settings.pkg"}));

    host.controls.reset();
    prompts.panels.clear();
    actions.exportAsPKG();
    EXPECT_TRUE(prompts.panels.empty()) << "without settings there is nothing to package";
}

// A press returns while pkgbuild runs: here while the test holds it, so that a press that waited
// for it would have returned only once it had ended. One that hangs past its limit, lowered to half
// a second, is stopped, and the export fails with what it made removed.
TEST_F(InstallerPackageTest, APkgbuildThatHangsIsStoppedAndTheExportFailsWithoutBlocking) {
    testing::ShortTimeLimits limits(platform.processes, testing::patience);
    const auto limited = host.context(limits.on(platform));
    ExportActions exports(limited, prompts);
    const auto package = desktop + "/Veltrane LaunchAgent.pkg";
    // The press, and what tells whether its export is still in progress.
    const auto press = [&] {
        prompts.choices = {package};
        auto running = std::make_shared<int>();
        const std::weak_ptr<const void> inProgress = running;
        exports.generateLaunchAgentPKG(std::move(running));
        return inProgress;
    };
    {
        const testing::HeldStandIn pkgbuild(mac.root(), "pkgbuild");
        const auto inProgress = press();
        EXPECT_TRUE(host.loop.busy()) << "pkgbuild still runs";
        EXPECT_FALSE(inProgress.expired()) << "in progress while pkgbuild runs";
    }
    host.settle();
    EXPECT_TRUE(std::filesystem::exists(mac.onHost(package)));
    std::filesystem::remove(mac.onHost(package));
    host.out.str("");

    limits.lower(std::chrono::milliseconds(500));
    // Never let go: only the limit ends it.
    const testing::HeldStandIn pkgbuild(mac.root(), "pkgbuild");
    const auto alertsBefore = prompts.alerts().size();
    const auto inProgress = press();
    host.settle();
    const std::string message = "/usr/bin/pkgbuild did not end within 500 ms and was stopped";
    ASSERT_EQ(prompts.alerts().size(), alertsBefore + 1);
    EXPECT_EQ(prompts.alerts().back(), exportFailureAlert(message));
    EXPECT_EQ(host.out.str(), "❌ Failed to generate launch agent pkg: " + message + "\n");
    EXPECT_TRUE(inProgress.expired());
    EXPECT_TRUE(workFolders(mac).empty());
    EXPECT_FALSE(std::filesystem::exists(mac.onHost(package)));
}

} // namespace
} // namespace veltrane::tools
