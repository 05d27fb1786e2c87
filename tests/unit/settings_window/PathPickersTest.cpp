#include "settings_window/model/PathPickers.hpp"

#include "settings_window/model/HostPaths.hpp"
#include "testkit/InProcessMac.hpp"

#include <gtest/gtest.h>

namespace veltrane::settings_window {
namespace {

// The row under the identifier; one the table does not have fails the test.
const SettingsRow& picker(std::string_view identifier) {
    for (const auto* row : settingsRows()) {
        if (row->identifier == identifier) {
            return *row;
        }
    }
    ADD_FAILURE() << "no row " << identifier;
    return *settingsRows().front();
}

TEST(PathPickers, EachPanelAsksForItsKindOfFile) {
    using Extensions = std::vector<std::string_view>;
    const Extensions brandingImages{"png", "jpg", "jpeg", "tif", "tiff", "icns"};
    const struct {
        std::string_view identifier;
        std::string_view message;
        bool application;
        Extensions extensions;
    } cases[] = {
        {"branding_customNotifierLocation", "Select the Notifier .app bundle", true, {}},
        {"branding_customLogoLocation", "Select the branding logo image", false, brandingImages},
        {"branding_customNotificationIconLocation", "Select the branding image", false,
         brandingImages},
        {"nudge_ui_screenShotDarkPath",
         "Select a PNG, JPEG, or TIFF image",
         false,
         {"png", "jpg", "jpeg", "tif", "tiff"}},
    };
    for (const auto& c : cases) {
        const auto panel = openPanelFor(picker(c.identifier));
        EXPECT_EQ(panel.message.english, c.message);
        EXPECT_EQ(panel.choosesApplication, c.application) << c.identifier;
        EXPECT_EQ(panel.extensions, c.extensions) << c.identifier;
    }
}

TEST(PathPickers, TheNotifierPickerTakesTheExecutableInsideAnApplicationBundle) {
    testing::InProcessMac mac;
    testing::writeFile(mac.onHost("/Applications/Tool.APP/Contents/MacOS/Tool"), "#!/bin/sh\n");
    std::filesystem::create_directories(mac.onHost("/Applications/Empty.app"));
    const auto platform = mac.platform();
    const auto& notifier = picker("branding_customNotifierLocation");

    EXPECT_EQ(pickPath(platform, notifier, "/Applications/Tool.APP"),
              PickOutcome("/Applications/Tool.APP/Contents/MacOS/Tool"));

    const auto missing = pickPath(platform, notifier, "/Applications/Empty.app");
    ASSERT_TRUE(std::holds_alternative<PickerWarning>(missing));
    EXPECT_EQ(std::get<PickerWarning>(missing).title.english, "Binary Not Found");
    EXPECT_EQ(std::get<PickerWarning>(missing).argument,
              "/Applications/Empty.app/Contents/MacOS/Empty");

    const auto folder = pickPath(platform, notifier, "/Applications");
    ASSERT_TRUE(std::holds_alternative<PickerWarning>(folder));
    EXPECT_EQ(std::get<PickerWarning>(folder).title.english, "Invalid Selection");
    EXPECT_EQ(std::get<PickerWarning>(folder).body.english, "Please select a .app bundle.");
}

TEST(PathPickers, ImagePickersTakeOnlyTheirTypesWhateverTheCase) {
    testing::InProcessMac mac;
    const auto platform = mac.platform();
    const struct {
        std::string_view identifier;
        std::string chosen;
        bool taken;
    } cases[] = {
        {"branding_customLogoLocation", "/usr/local/images/Logo.ICNS", true},
        {"branding_customNotificationIconLocation", "/usr/local/images/icon.jpeg", true},
        {"branding_customLogoLocation", "/usr/local/images/logo.gif", false},
        {"nudge_ui_screenShotLightPath", "/Users/alice/light.PNG", true},
        {"nudge_ui_screenShotLightPath", "/Users/alice/light.icns", false},
        {"nudge_ui_screenShotDarkPath", "/Users/alice/dark", false},
    };
    for (const auto& c : cases) {
        const auto outcome = pickPath(platform, picker(c.identifier), c.chosen);
        EXPECT_EQ(outcome, c.taken ? PickOutcome(c.chosen) : PickOutcome()) << c.chosen;
    }
}

TEST(HostPaths, AChosenFileIsNamedByItsMacPathAlsoThroughALinkToTheRoot) {
    testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder.path() / "mac/Users/alice");
    std::filesystem::create_directory_symlink(folder.path() / "mac", folder.path() / "link");
    const platform::MacPaths linked(folder.path() / "link", "/Applications/Veltrane.app");
    EXPECT_EQ(macPathOfHostPath(linked, folder.path() / "mac/Users/alice/a.png"),
              "/Users/alice/a.png");
}

TEST(HostPaths, AChosenFileIsAMacPathOnlyInsideTheMac) {
    const platform::MacPaths simulated("/tmp/mac", "/Applications/Veltrane.app");
    const platform::MacPaths real("/", "/Applications/Veltrane.app");
    const struct {
        const char* name;
        const platform::MacPaths& paths;
        std::string host;
        std::optional<std::string> mac;
    } cases[] = {
        {"inside", simulated, "/tmp/mac/Users/alice/a.png", "/Users/alice/a.png"},
        {"with a trailing slash", simulated, "/tmp/mac/Applications/Tool.app/",
         "/Applications/Tool.app"},
        {"the root itself", simulated, "/tmp/mac", "/"},
        {"climbing out", simulated, "/tmp/mac/Users/../../etc", std::nullopt},
        {"outside", simulated, "/tmp/other/a.png", std::nullopt},
        {"a neighbour sharing the prefix", simulated, "/tmp/mac2/x", std::nullopt},
        {"relative", simulated, "Users/alice", std::nullopt},
        {"on a Mac", real, "/Users/alice/Desktop/a b.pkg", "/Users/alice/Desktop/a b.pkg"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(macPathOfHostPath(row.paths, row.host), row.mac) << row.name;
    }
}

} // namespace
} // namespace veltrane::settings_window
