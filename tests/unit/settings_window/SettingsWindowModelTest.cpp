/*
 * Checks how the settings window model decides whether settings can be edited, based on the path
 * they came from, and how it throws edits away. Each test builds a model on an in-process Mac and
 * presents default settings with a source path. It then reads the result back through isEditable,
 * or through collect after changing controls found in the model's registry.
 */
#include "settings_window/model/SettingsWindowModel.hpp"

#include "settings/DefaultSettings.hpp"
#include "testkit/InProcessMac.hpp"
#include "unit/settings_window/MissingControls.hpp"

#include <gtest/gtest.h>

namespace veltrane::settings_window {
namespace {

// A per-user preferences path: the one case in the table below that the model lets be edited.
const std::string userSettings =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";

// The same model is presented again for each path, so the false, false, true order also checks
// that a read-only result does not carry over to the next present.
TEST(SettingsWindowModel, SettingsDeployedByMdmOrAPackageAreReadOnly) {
    testing::InProcessMac mac;
    SettingsWindowModel model(mac.platform(), testing::failOnMissingControl);
    const auto settings = settings::defaultSettings(plist::Date{});
    const struct {
        std::string path;
        bool editable;
    } cases[] = {
        {"/Library/Managed Preferences/com.dorvik.veltrane.settings.plist", false},
        {"/Library/Preferences/com.dorvik.veltrane.settings.plist", false},
        {userSettings, true},
    };
    for (const auto& c : cases) {
        model.present({settings, c.path});
        EXPECT_EQ(model.isEditable(), c.editable) << c.path;
    }
}

TEST(SettingsWindowModel, RebuildingATabDropsOnlyItsOwnEditsAndPresentingDropsThemAll) {
    testing::InProcessMac mac;
    SettingsWindowModel model(mac.platform(), testing::failOnMissingControl);
    model.present({settings::defaultSettings(plist::Date{}), userSettings});
    const auto edit = [&] {
        model.registry().find<TextModel>("companyName")->text = "Edited";
        model.registry().find<StepperModel>("nudge_ux_nudgeNagInterval")->step(+1);
    };
    const auto edited = [&] {
        return std::pair{model.collect()->main().companyName,
                         model.collect()->nudge().userExperience.nudgeNagInterval};
    };

    // Rebuilding Nudge puts the interval back to its presented 900 but keeps the Main tab's text.
    // Rebuilding Main then restores the presented company name.
    edit();
    model.rebuildTab(SettingsTab::Nudge);
    EXPECT_EQ(edited(), std::pair(std::string("Edited"), std::int64_t{900}));
    model.rebuildTab(SettingsTab::Main);
    EXPECT_EQ(edited(), std::pair(std::string("Veltrane"), std::int64_t{900}));

    edit();
    // A fresh present discards the edits on every tab at once.
    model.present({settings::defaultSettings(plist::Date{}), userSettings});
    EXPECT_EQ(edited(), std::pair(std::string("Veltrane"), std::int64_t{900}));
}

} // namespace
} // namespace veltrane::settings_window
