/*
 * Tests exporting the settings window's settings to a property-list file chosen in a file panel,
 * with the fixture running its jobs in this process on a simulated Mac. The fixture gives
 * host.controls default settings with three fields edited and a second Main_Settings element, so a
 * round trip that dropped a field or an element would not compare equal. Each test calls
 * exportSettings, then answers, holds or cancels the panel. It then decodes the written file or
 * checks the printed line, alerts and panels.
 */
#include "ToolFixture.hpp"
#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "settings/SettingsLoader.hpp"
#include "testkit/InProcessMac.hpp"
#include "tools/ExportActions.hpp"
#include "tools/ExportAlerts.hpp"

#include <gtest/gtest.h>

namespace veltrane::tools {

using settings_window::AlertStyle;
using settings_window::FilePanel;
namespace {

using testing::readText;

// The file name the panel proposes, on the desktop the fixture creates.
const std::string exported = "/Users/alice/Desktop/com.dorvik.veltrane.settings.plist";

class SettingsExportTest : public testing::ToolFixture<ExportActions, testing::InProcessMac> {
protected:
    SettingsExportTest() {
        std::filesystem::create_directories(mac.onHost("/Users/alice/Desktop"));
        // A fixed date keeps the default settings the same on every run.
        auto settings = settings::defaultSettings(plist::Date{800000000});
        settings.Main_Settings[0].companyName = "Edited in the window";
        settings.Main_Settings[0].customEngineURL = "https://engine.example/";
        settings.Main_Settings[0].termsOfServiceAgreed = true;
        // The second element starts as a copy of the first and then gets its own company name.
        settings.Main_Settings.push_back(settings.Main_Settings[0]);
        settings.Main_Settings[1].companyName = "A second element, as loaded";
        host.controls = settings;
    }
};

TEST_F(SettingsExportTest, WritesTheSettingsCollectedWhenTheButtonWasPressed) {
    const auto atTheClick = *host.controls;
    // Held panels keep their completion in prompts.held instead of being answered, so the test can
    // change the controls between the click and the answer.
    prompts.holdPanels = true;
    actions.exportSettings();
    // This edit is made after the click; the file must still hold the settings collected when the
    // button was pressed.
    host.controls->Main_Settings[0].companyName = "Typed while the panel was open";
    // A longer earlier file at the same path shows that the export replaces it whole instead of
    // leaving its tail.
    testing::writeFile(mac.onHost(exported), "an earlier export, longer than the new one will be " +
                                                 std::string(20000, '.'));
    // Answering the held panel with the path is what runs the write.
    prompts.held.at(0)(exported);

    const auto decoded = settings::decodeSettings(*plist::parse(readText(mac.onHost(exported))));
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(*decoded, atTheClick);
    EXPECT_EQ(prompts.panels,
              (std::vector<FilePanel>{{"Export Settings", "Choose where to save the settings file",
                                       "Export", "com.dorvik.veltrane.settings.plist"}}));
    EXPECT_EQ(host.out.str(), "✅ Settings exported to " + exported + "\n");
    EXPECT_EQ(prompts.alerts(), std::vector{exportSuccessAlert(exported)});
    // For example, the body is "File saved to:" followed by a line feed and the full path.
    EXPECT_EQ(prompts.alerts()[0].body, "File saved to:\n" + exported);
}

// A symbolic link at the chosen path that points to the user's shell file must be replaced by a
// regular settings file, and the file it pointed to must keep its text.
TEST_F(SettingsExportTest, ALinkPlantedAtTheChosenPathIsReplacedNotWrittenThrough) {
    const std::string planted = "/private/tmp/com.dorvik.veltrane.settings.plist";
    const auto zshrc = mac.onHost("/Users/alice/.zshrc");
    testing::writeFile(zshrc, "alice's shell");
    std::filesystem::create_directories(mac.onHost("/private/tmp"));
    std::filesystem::create_symlink(zshrc, mac.onHost(planted));
    prompts.choices = {planted};
    actions.exportSettings();
    EXPECT_EQ(readText(zshrc), "alice's shell");
    EXPECT_FALSE(std::filesystem::is_symlink(mac.onHost(planted)));
    EXPECT_TRUE(settings::decodeSettings(*plist::parse(readText(mac.onHost(planted)))));
    EXPECT_EQ(prompts.alerts(), std::vector{exportSuccessAlert(planted)});
}

TEST_F(SettingsExportTest, AnExportedFileLoadsLikeAnyDeployedSettingsFile) {
    // Exporting to the system settings path lets the ordinary loader read the file back. What it
    // loads must equal the window's settings, and the source must count as managed.
    prompts.choices = {std::string(settings::systemSettingsPath)};
    actions.exportSettings();
    const auto loaded = settings::AppSettingsLoader(platform).load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->settings, *host.controls);
    EXPECT_TRUE(settings::isManaged(loaded->sourcePath));
}

TEST_F(SettingsExportTest, ACancelOrAWindowWithoutSettingsWritesNothingAndSaysNothing) {
    // With no queued choice the panel is cancelled. Clearing the controls afterwards means the
    // second press shows no panel at all, so exactly one panel is shown in total.
    actions.exportSettings(); // cancelled
    host.controls.reset();
    actions.exportSettings();
    EXPECT_EQ(prompts.panels.size(), 1u) << "no panel without settings";
    EXPECT_FALSE(std::filesystem::exists(mac.onHost(exported)));
    EXPECT_TRUE(prompts.alerts().empty());
    EXPECT_EQ(host.out.str(), "");
}

// A path in a missing folder gives one Critical alert whose body names the folder. The same body
// is printed after the failure prefix with a trailing line feed.
TEST_F(SettingsExportTest, AFailedWriteIsPrintedAndShown) {
    const std::string nowhere = "/Users/alice/Missing Folder/settings.plist";
    prompts.choices = {nowhere};
    actions.exportSettings();
    const auto alerts = prompts.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Export Failed");
    EXPECT_EQ(alerts[0].style, AlertStyle::Critical);
    EXPECT_NE(alerts[0].body.find("Missing Folder"), std::string::npos) << alerts[0].body;
    EXPECT_EQ(host.out.str(), "❌ Failed to export settings: " + alerts[0].body + "\n");
}

} // namespace
} // namespace veltrane::tools
