#include "tools/MaintenanceActions.hpp"

#include "ToolFixture.hpp"
#include "plist/Codec.hpp"
#include "plist/DateConversion.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "settings_window/model/PresentedSettings.hpp"
#include "testkit/HeldStandIn.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/ShortTimeLimits.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace veltrane::tools {

using settings_window::Alert;
using settings_window::AlertStyle;
using settings_window::PresentedSettings;
namespace {

using testing::callByThisProcess;
using testing::MacWithStandIns;
using testing::StandInCall;
using Lines = std::vector<std::string>;

const std::string settingsFile =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";
const std::string userAgent = "/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist";
const std::string nudgeAgent = "/Users/alice/Library/LaunchAgents/com.github.macadmins.Nudge.plist";

class MaintenanceActionsTest : public testing::ToolFixture<MaintenanceActions> {
protected:
    MaintenanceActionsTest() {
        host.presented = {std::nullopt, settingsFile, true};
        testing::writeFile(mac.onHost(settingsFile), "the edited settings");
        testing::writeFile(mac.onHost(userAgent), "the per-user agent");
    }

    std::string gui() const { return "gui/" + std::to_string(mac.userUid()); }
};

TEST_F(MaintenanceActionsTest, ClearNudgeStopsNudgeUnloadsItsAgentWhenThereAndAlwaysSaysSo) {
    const Alert cleared{AlertStyle::Informational, "Nudge Cleared",
                        "Nudge has been temporarily disabled. It will resume at the next scheduled "
                        "run."};
    const auto killall = callByThisProcess("/usr/bin/killall", {"Nudge"});
    actions.clearNudge();
    host.settle();
    EXPECT_EQ(mac.calls(), std::vector{killall});

    testing::writeFile(mac.onHost(nudgeAgent), "Nudge's agent");
    actions.clearNudge();
    host.settle();
    EXPECT_EQ(mac.calls(),
              (std::vector{killall, killall,
                           callByThisProcess("/bin/launchctl", {"unload", "-w", nudgeAgent})}));
    EXPECT_EQ(prompts.alerts(), (std::vector{cleared, cleared}));
    EXPECT_EQ(mac.log.entries(), (Lines{"✅ Nudge cleared via Clear Nudge button",
                                        "✅ Nudge cleared via Clear Nudge button"}));
}

// The press returns while killall runs: here while the test holds it, so that a press that waited
// for it would have returned only once it had ended.
TEST_F(MaintenanceActionsTest, ClearNudgeShowsWhatCouldNotRunAndNeverBlocks) {
    {
        const testing::HeldStandIn killall(mac.root(), "killall");
        actions.clearNudge();
        EXPECT_TRUE(host.loop.busy()) << "killall still runs";
        EXPECT_TRUE(prompts.alerts().empty()) << "while killall is held";
    }
    host.settle();
    ASSERT_EQ(prompts.alerts().size(), 1U);

    const struct {
        const char* name;
        std::function<void()> prepare;
        std::chrono::milliseconds limit; // of the tools it runs
        std::string failure;
    } cases[] = {
        {"killall hangs", [&] { mac.delay("killall", "Nudge", std::chrono::seconds(600)); },
         std::chrono::seconds(2), "/usr/bin/killall did not end within 2 s and was stopped"},
        {"launchctl is missing",
         [&] {
             std::filesystem::remove(mac.onHost("/private/var/db/stand-ins/killall/Nudge.sleep"));
             testing::writeFile(mac.onHost(nudgeAgent), "Nudge's agent");
             std::filesystem::remove(mac.onHost("/bin/launchctl"));
         },
         testing::patience, "cannot start /bin/launchctl: No such file or directory"},
    };
    testing::ShortTimeLimits limits(platform.processes, testing::patience);
    auto hanging = host.context(limits.on(platform));
    MaintenanceActions maintenance(hanging, prompts);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.prepare();
        limits.lower(row.limit);
        mac.log.clear();
        const auto alerts = prompts.alerts().size();
        maintenance.clearNudge();
        host.settle();
        ASSERT_EQ(prompts.alerts().size(), alerts + 1);
        EXPECT_EQ(prompts.alerts().back(),
                  (Alert{AlertStyle::Critical, "Could Not Clear Nudge", row.failure}));
        EXPECT_EQ(mac.log.entries(), Lines{"❌ Clear Nudge: " + row.failure});
    }
}

TEST_F(MaintenanceActionsTest, AConfirmedResetWritesTheDefaultsAndHandsOverToANewInstance) {
    actions.resetVeltraneSettingsTapped();
    host.settle();

    ASSERT_EQ(prompts.questions.size(), 1u);
    const auto& question = prompts.questions[0];
    EXPECT_EQ(question.title, "Reset Veltrane Settings?");
    EXPECT_EQ(question.body, "This will erase all current settings and restore Veltrane to its "
                             "default configuration. This cannot be undone.");
    EXPECT_EQ(question.confirmButton, "Reset");
    EXPECT_EQ(question.cancelButton, "Cancel");

    const auto written = plist::parse(testing::readText(mac.onHost(settingsFile)));
    ASSERT_TRUE(written);
    EXPECT_EQ(settings::decodeSettings(*written).value(),
              settings::defaultSettings(plist::dateAt(mac.clock.now())));
    EXPECT_FALSE(std::filesystem::exists(mac.onHost(userAgent)));
    EXPECT_EQ(mac.calls(), std::vector{callByThisProcess(
                               "/bin/launchctl", {"bootout", gui() + "/com.dorvik.veltrane"})});
    EXPECT_EQ(host.relaunches, 1);
    EXPECT_EQ(host.windowsClosed, 1);
    EXPECT_EQ(host.posted, Lines{"triggerRunOnceAfterSettingsSave"});
    const auto log = mac.log.entries();
    EXPECT_NE(std::ranges::find(log, "✅ Veltrane settings reset to defaults at " + settingsFile),
              log.end());
    EXPECT_EQ(log.back(), "🔄 Veltrane settings reset — relaunching in 3s");

    ASSERT_EQ(prompts.later.size(), 1u);
    EXPECT_EQ(prompts.later[0].first, std::chrono::milliseconds(300));
    EXPECT_EQ(host.quits, 0);
    prompts.later[0].second();
    EXPECT_EQ(host.quits, 1);
}

TEST_F(MaintenanceActionsTest, AResetLeavesThePerUserAgentToASystemLevelOne) {
    testing::writeFile(mac.onHost("/Library/LaunchAgents/com.dorvik.veltrane.plist"), "system");
    actions.performReset(settingsFile);
    host.settle();
    EXPECT_TRUE(std::filesystem::exists(mac.onHost(userAgent)));
    EXPECT_TRUE(mac.calls().empty());
    EXPECT_EQ(host.posted.size(), 1u);
}

TEST_F(MaintenanceActionsTest, ResetDoesNothingWhenCancelledInManagedModeOrWithoutAFile) {
    const struct {
        const char* name;
        PresentedSettings presented;
        bool asks;
    } cases[] = {
        {"cancelled", {std::nullopt, settingsFile, true}, true},
        {"Managed Mode", {std::nullopt, settingsFile, false}, false},
        {"no loaded file", {std::nullopt, std::nullopt, true}, false},
    };
    prompts.confirmAnswer = false;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        prompts.questions.clear();
        host.presented = row.presented;
        actions.resetVeltraneSettingsTapped();
        host.settle();
        EXPECT_EQ(prompts.questions.size(), row.asks ? 1u : 0u);
        EXPECT_EQ(testing::readText(mac.onHost(settingsFile)), "the edited settings");
        EXPECT_EQ(host.relaunches + host.quits + host.windowsClosed, 0);
        EXPECT_TRUE(prompts.later.empty());
    }
}

TEST_F(MaintenanceActionsTest, AResetThatCannotWriteTheDefaultsFailsAndTheAgentKeepsRunning) {
    // A file where the Preferences folder should be: nothing to remove, nothing can be written.
    std::filesystem::remove_all(mac.onHost("/Users/alice/Library/Preferences"));
    testing::writeFile(mac.onHost("/Users/alice/Library/Preferences"), "not a folder");
    actions.performReset(settingsFile);
    host.settle();
    EXPECT_EQ(prompts.alerts(), (std::vector<Alert>{{AlertStyle::Critical, "Reset Failed",
                                                     "Veltrane settings could not be reset."}}));
    EXPECT_EQ(host.relaunches + host.quits + host.windowsClosed, 0);
    EXPECT_TRUE(host.posted.empty());
    EXPECT_TRUE(prompts.later.empty());
}

} // namespace
} // namespace veltrane::tools
