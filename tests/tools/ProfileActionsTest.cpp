/*
 * Tests the actions that export the bundle's two configuration profiles and open one for
 * installation, each on a simulated Mac whose desktop folder the fixture creates. Exports go
 * through a file panel whose answer is queued in prompts.choices. Each check then reads the panel
 * shown, the destination's bytes, the last alert and the last log line. A second test parses both
 * profiles as property lists and checks their payload keys, and that no UUID repeats across the
 * two files.
 */
#include "tools/ProfileActions.hpp"

#include "BundleArchives.hpp"
#include "ToolFixture.hpp"
#include "tools/ExportAlerts.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace veltrane::tools {

using settings_window::Alert;
using settings_window::AlertStyle;
using settings_window::FilePanel;
namespace {

using testing::callByThisProcess;
using testing::MacWithStandIns;
using testing::readText;

// A Mac path; mac.onHost maps it to the folder on the host that stands for it.
const std::string desktop = "/Users/alice/Desktop";
const std::string fullProfile = testing::resources + "/Veltrane PPPC Profile.mobileconfig";
const std::string notificationsProfile =
    testing::resources + "/Veltrane PPPC Notifications Only Profile.mobileconfig";

class ProfileActionsTest : public testing::ToolFixture<ProfileActions> {
protected:
    // The desktop must exist so that a panel answer under it names a real folder; without it every
    // export below would fail as the missing-folder case does.
    ProfileActionsTest() { std::filesystem::create_directories(mac.onHost(desktop)); }
};

// Each export must copy its resource byte for byte to the chosen path, replacing whatever file was
// there, and report the path in an alert and a log line.
TEST_F(ProfileActionsTest, ExportsAreByteCopiesUnderTheirProposedNamesReplacingAnOldFile) {
    // One row per button: the action it runs, the resource it must copy, the panel it must show
    // and the prefix of its log line.
    const struct {
        const char* name;
        std::function<void()> press;
        std::string resource;
        FilePanel panel;
        std::string logged;
    } cases[] = {
        {"full",
         [&] { actions.exportVeltraneProfile(); },
         fullProfile,
         {"Export Veltrane Profile", "Choose where to save the PPPC profile", "Export",
          "Veltrane PPPC Profile.mobileconfig"},
         "✅ Profile exported to "},
        {"notifications only",
         [&] { actions.exportNotificationsProfile(); },
         notificationsProfile,
         {"Export Notifications Profile", "Choose where to save the Notifications PPPC profile",
          "Export", "Veltrane PPPC Notifications Only.mobileconfig"},
         "✅ Notifications profile exported to "},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto destination = desktop + "/" + row.panel.proposedName;
        // The old file is over 50,000 bytes, longer than either profile, so the byte comparison
        // below fails if an export overwrites only the start and leaves the old tail in place.
        testing::writeFile(mac.onHost(destination),
                           "an older profile, longer than the new one" + std::string(50000, '.'));
        // The next panel is answered with this path.
        prompts.choices = {destination};
        row.press();
        // The last panel shown must match in title, message, button and proposed file name.
        EXPECT_EQ(prompts.panels.back(), row.panel);
        EXPECT_EQ(readText(mac.onHost(destination)), readText(mac.onHost(row.resource)));
        EXPECT_EQ(prompts.alerts().back(), exportSuccessAlert(destination));
        // The logged line is the row's prefix followed directly by the destination path.
        EXPECT_EQ(mac.log.entries().back(), row.logged + destination);
    }
}

// The bundle's own profile offered as the destination must not be written over. Instead there is
// exactly one "Export Failed" alert, and its body is repeated in the log after the failure prefix.
TEST_F(ProfileActionsTest, TheBundlesOwnProfileIsNeverTheDestination) {
    const auto before = readText(mac.onHost(fullProfile));
    prompts.choices = {fullProfile};
    actions.exportVeltraneProfile();
    EXPECT_EQ(readText(mac.onHost(fullProfile)), before);
    const auto alerts = prompts.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Export Failed");
    EXPECT_EQ(mac.log.entries().back(), "❌ Failed to export profile: " + alerts[0].body);

    // A destination in a folder that does not exist fails the same way.
    prompts.choices = {desktop + "/No Such Folder/profile.mobileconfig"};
    actions.exportVeltraneProfile();
    EXPECT_EQ(prompts.alerts().back().title, "Export Failed");
}

// Installing starts two opens, one of the profile and one of the profiles pane URL, without
// waiting for them. It logs success and shows no alert.
TEST_F(ProfileActionsTest, InstallOpensTheProfileAndTheProfilesPaneWithoutWaiting) {
    actions.installNotificationsProfile();
    const std::vector<testing::StandInCall> expected = {
        callByThisProcess("/usr/bin/open", {notificationsProfile}),
        callByThisProcess(
            "/usr/bin/open",
            {"x-apple.systempreferences:com.apple.preferences.configurationprofiles"})};
    // The two processes start without waiting, so the test waits until both are recorded. Their
    // order is not fixed, so they are sorted by arguments: the profile path begins with "/", which
    // sorts before "x", so the file's open comes first, as in expected.
    auto calls = mac.callsOnceThereAre(2);
    std::ranges::sort(calls, {}, [](const auto& call) { return call.arguments; });
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(mac.logged("✅ Notifications profile opened for installation"));
    EXPECT_TRUE(prompts.alerts().empty());
}

// With the notifications profile removed, export and install each show the same Critical alert
// naming the file, and neither shows a panel nor starts a process.
TEST_F(ProfileActionsTest, AMissingProfileIsNamedAndNothingElseHappens) {
    std::filesystem::remove(mac.onHost(notificationsProfile));
    actions.exportNotificationsProfile();
    actions.installNotificationsProfile();
    const Alert notFound{AlertStyle::Critical, "Profile Not Found",
                         "\"Veltrane PPPC Notifications Only Profile.mobileconfig\" could not be "
                         "located in the app bundle's Resources folder."};
    // Two identical alerts, one from each action, in the order they were pressed.
    EXPECT_EQ(prompts.alerts(), (std::vector{notFound, notFound}));
    EXPECT_TRUE(prompts.panels.empty());
    EXPECT_TRUE(mac.calls().empty());
}

// Both profiles of the bundle are configuration profiles as Apple documents them.
TEST(PppcProfiles, AreConfigurationProfilesWithTheirPayloads) {
    // The payload types each file must hold, as a set, so their order in the file does not matter.
    const struct {
        const char* file;
        std::set<std::string> payloadTypes;
    } cases[] = {
        {"Veltrane PPPC Profile.mobileconfig",
         {"com.apple.TCC.configuration-profile-policy", "com.apple.notificationsettings"}},
        {"Veltrane PPPC Notifications Only Profile.mobileconfig",
         {"com.apple.notificationsettings"}},
    };
    // Checks only the shape: 36 characters with hyphens at 8, 13, 18 and 23, that is 8-4-4-4-12.
    // The characters between the hyphens are not checked.
    const auto isUuid = [](const std::string& text) {
        return text.size() == 36 && text[8] == '-' && text[13] == '-' && text[18] == '-' &&
               text[23] == '-';
    };
    // Shared by both files and all their payloads, so a false insert().second flags a UUID used
    // twice anywhere.
    std::set<std::string> uuids;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.file);
        // Reads the profiles from the build's resources folder, not from the simulated Mac's copy.
        const auto parsed =
            plist::parse(readText(std::filesystem::path(VELTRANE_BUILT_RESOURCES) / row.file));
        ASSERT_TRUE(parsed) << parsed.error().message;
        const auto& profile = *parsed->as<plist::Dictionary>();
        EXPECT_EQ(plist::valueOf<std::string>(profile, "PayloadType"), "Configuration");
        EXPECT_EQ(plist::valueOf<std::int64_t>(profile, "PayloadVersion"), 1);
        EXPECT_TRUE(plist::valueOf<std::string>(profile, "PayloadIdentifier"));
        EXPECT_TRUE(plist::valueOf<std::string>(profile, "PayloadDisplayName"));
        // A missing UUID becomes "", which fails isUuid instead of throwing.
        const auto uuid = plist::valueOf<std::string>(profile, "PayloadUUID").value_or("");
        EXPECT_TRUE(isUuid(uuid)) << uuid;
        EXPECT_TRUE(uuids.insert(uuid).second);
        std::set<std::string> types;
        // at() throws if a profile has no PayloadContent.
        for (const auto& payload : *profile.at("PayloadContent").as<plist::Array>()) {
            const auto& content = *payload.as<plist::Dictionary>();
            const auto type = plist::valueOf<std::string>(content, "PayloadType").value_or("");
            types.insert(type);
            EXPECT_EQ(plist::valueOf<std::int64_t>(content, "PayloadVersion"), 1);
            EXPECT_TRUE(plist::valueOf<std::string>(content, "PayloadIdentifier"));
            const auto inner = plist::valueOf<std::string>(content, "PayloadUUID").value_or("");
            EXPECT_TRUE(isUuid(inner)) << inner;
            EXPECT_TRUE(uuids.insert(inner).second);
            // Notification payloads list their applications under NotificationSettings; any other
            // payload type is read from Services/SystemPolicyAllFiles.
            const auto& settings = type == "com.apple.notificationsettings"
                                       ? *content.at("NotificationSettings").as<plist::Array>()
                                       : *content.at("Services")
                                              .as<plist::Dictionary>()
                                              ->at("SystemPolicyAllFiles")
                                              .as<plist::Array>();
            for (const auto& entry : settings) {
                const auto& app = *entry.as<plist::Dictionary>();
                // An entry either names a BundleIdentifier, the notifications form, or is a full
                // access entry: an identifier of type bundleID, a code requirement, and
                // Authorization set to Allow.
                EXPECT_TRUE(plist::valueOf<std::string>(app, "BundleIdentifier") ||
                            (plist::valueOf<std::string>(app, "Identifier") &&
                             plist::valueOf<std::string>(app, "IdentifierType") == "bundleID" &&
                             plist::valueOf<std::string>(app, "CodeRequirement") &&
                             plist::valueOf<std::string>(app, "Authorization") == "Allow"));
            }
        }
        // Repeated payload types collapse in the set, so this checks which types appear, not how
        // many times each does.
        EXPECT_EQ(types, row.payloadTypes);
    }
}

} // namespace
} // namespace veltrane::tools
