/*
 * Checks that what a bundle built for one team exports names that team. The fixture runs the
 * build's deployment tool as a child process over a deployment file naming the team. The tool
 * rewrites the simulated bundle's Deployment.plist and full profile in place. The test then saves
 * each profile and both LaunchAgent packages to the desktop and searches their text.
 */
#include "BundleArchives.hpp"
#include "PackageContents.hpp"
#include "ToolFixture.hpp"
#include "plist/Codec.hpp"
#include "testkit/ChildProcess.hpp"
#include "testkit/TemporaryFolder.hpp"
#include "testkit/WaitUntil.hpp"
#include "tools/ExportActions.hpp"
#include "tools/ProfileActions.hpp"

#include <gtest/gtest.h>

namespace veltrane::tools {
namespace {

using testing::PackageContents;
using testing::readText;

const std::string desktop = "/Users/alice/Desktop";

// A bundle built for the team ABCDE12345: its Deployment.plist and full profile as the build's
// tool writes them from a deployment file that names the team.
class SigningTeamTest : public testing::ToolFixture<ExportActions> {
protected:
    SigningTeamTest() {
        std::filesystem::create_directories(mac.onHost(desktop));
        // Holds the tool's inputs only while the constructor runs; the tool is waited for before
        // the folder goes.
        const testing::TemporaryFolder build;
        const auto deployment = build.path() / "deployment.plist";
        const auto password = build.path() / "archive-password";
        testing::writeFile(deployment,
                           plist::writeXml(plist::Dictionary{{"TeamIdentifier", "ABCDE12345"}}));
        testing::writeFile(password, "pass-phrase");
        testing::ChildProcess tool(
            {.argv = {
                 VELTRANE_MAKE_DEPLOYMENT,
                 mac.onHost(testing::resources + "/Deployment.plist").string(), password.string(),
                 VELTRANE_FULL_PROFILE_TEMPLATE,
                 mac.onHost(testing::resources + "/Veltrane PPPC Profile.mobileconfig").string(),
                 deployment.string()}});
        // EXPECT rather than ASSERT, since gtest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_EQ(tool.waitFor(testing::patience), 0);
    }

    // Presses `press`, which saves to `file` on the desktop, and gives what it saved.
    std::string saved(const std::function<void()>& press, const std::string& file) {
        // The panel is answered with the desktop path. settle() lets the work taken off the main
        // thread finish before the file is read.
        prompts.choices = {desktop + "/" + file};
        press();
        host.settle();
        return readText(mac.onHost(desktop + "/" + file));
    }

    // Declared in the derived fixture, so it is built after the base fixture's context and
    // prompts, which it uses.
    ProfileActions profiles{context, prompts};
};

// What the Settings window exports names the team the bundle was built for: the full profile's
// Full Disk Access and both LaunchAgents' SMAuthorizedClients.
TEST_F(SigningTeamTest, TheExportsNameTheTeamTheBundleWasBuiltFor) {
    // The full profile's access entry must carry a code requirement with the built team as the
    // certificate's organisational unit.
    const auto full = saved([&] { profiles.exportVeltraneProfile(); }, "Full.mobileconfig");
    EXPECT_NE(full.find("and anchor apple generic and certificate leaf[subject.OU] = "
                        "\"ABCDE12345\"</string>"),
              std::string::npos)
        << full;
    const auto notificationsOnly =
        saved([&] { profiles.exportNotificationsProfile(); }, "Notifications.mobileconfig");
    // The notifications-only profile must not contain a team requirement at all.
    EXPECT_EQ(notificationsOnly.find("subject.OU"), std::string::npos)
        << "the notifications payload names the applications by their identifiers alone";

    // The exact requirement line each LaunchAgent's plist must contain.
    const std::string authorized =
        "<string>identifier \"com.dorvik.veltrane\" and certificate leaf[subject.OU] = "
        "\"ABCDE12345\"</string>";
    const struct {
        const char* name;
        std::function<void()> press;
        std::string package;
        std::string payload;
    } packages[] = {
        {"standard", [&] { actions.generateLaunchAgentPKG(); }, "Standard.pkg",
         "payload/Library/LaunchAgents/com.dorvik.veltrane.plist"},
        {"headless", [&] { actions.generateHeadlessLaunchAgentPKG(); }, "Headless.pkg",
         "payload/Library/LaunchAgents/com.dorvik.veltrane.headless.plist"},
    };
    for (const auto& row : packages) {
        SCOPED_TRACE(row.name);
        // The package is saved first; its agent plist is then read from the package's unpacked
        // payload folder.
        saved(row.press, row.package);
        const auto agent =
            PackageContents(mac.onHost(desktop + "/" + row.package)).text(row.payload);
        EXPECT_NE(agent.find(authorized), std::string::npos) << agent;
        EXPECT_EQ(agent.find("K3TW9R7Q2D"), std::string::npos) << agent;
    }
}

} // namespace
} // namespace veltrane::tools
