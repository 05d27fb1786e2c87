/*
 * Drives the MDM scripts export action end to end against a simulated Mac. Each test queues a
 * folder choice for the panel, calls exportMDMScripts and lets the host settle. It then checks the
 * alert shown, the log line written and what ended up on disk. The fixture makes the chosen folder
 * up front, and chosenFolderFiles snapshots it so that a refused or failed export can be shown to
 * change nothing. The cases cover re-exporting over an earlier export, folders other users could
 * change, a link swapped in mid-export, an archive with another password, and a missing archive or
 * a cancelled panel.
 */
#include "tools/MdmScriptsExport.hpp"

#include "BundleArchives.hpp"
#include "FolderSwap.hpp"
#include "ToolFixture.hpp"
#include "tools/ExportAlerts.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace veltrane::tools {

using settings_window::Alert;
using settings_window::AlertStyle;
using settings_window::FilePanel;
namespace {

using testing::MacWithStandIns;
using testing::modeOf;

// The folder most tests pick in the panel. The export lands in a fixed-name subfolder of it, which
// is what `exported` names.
const std::string chosen = "/Users/alice/Desktop";
const std::string exported = chosen + "/Veltrane MDM Scripts";

class MdmScriptsExportTest : public testing::ToolFixture<MdmScriptsExport> {
protected:
    // Runs before every test, so the folder the panel returns exists on the host side.
    MdmScriptsExportTest() { std::filesystem::create_directories(mac.onHost(chosen)); }

    // Every file below the chosen folder with its content, hidden ones included.
    std::map<std::string, std::string> chosenFolderFiles() const {
        std::map<std::string, std::string> files;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(mac.onHost(chosen))) {
            // Keys are relative to the chosen folder, so two snapshots taken at different times
            // compare equal when nothing changed. Folders map to an empty string, so an added
            // empty folder still shows as a difference.
            const auto name = entry.path().lexically_relative(mac.onHost(chosen)).string();
            files[name] = entry.is_regular_file() ? testing::readText(entry.path()) : "";
        }
        return files;
    }
};

// Exports three times and edits one script after each of the first two. The last export must
// replace the edited content, and the scripts must keep 0755 while the README keeps 0644.
TEST_F(MdmScriptsExportTest, ExtractsTheBundlesScriptsOverAnEarlierExportKeepingExecuteBits) {
    const auto script = mac.onHost(exported + "/Scripts/Veltrane Check for Updates.sh");
    // The ASSERT stops the test at the first failed export, so a broken early run cannot hide
    // behind a good third one.
    for (int time = 0; time < 2; ++time) {
        prompts.choices = {chosen};
        actions.exportMDMScripts();
        host.settle();
        ASSERT_EQ(prompts.alerts().back(), exportSuccessAlert(exported));
        testing::writeFile(script, "edited since");
    }
    prompts.choices = {chosen};
    actions.exportMDMScripts();
    host.settle();
    // The text was written after the second export, so a different text here means the third
    // export rewrote the file.
    EXPECT_NE(testing::readText(script), "edited since");
    EXPECT_EQ(modeOf(script), 0755u);
    EXPECT_EQ(modeOf(mac.onHost(exported + "/Extension Attributes/Veltrane Update Status.sh")),
              0755u);
    EXPECT_EQ(modeOf(mac.onHost(exported + "/README.txt")), 0644u);
    EXPECT_TRUE(mac.logged("✅ MDM Scripts exported to " + exported));
    EXPECT_EQ(prompts.panels.back(),
              (FilePanel{"Choose Export Location",
                         "Choose a folder to export the Veltrane MDM Scripts folder into:",
                         "Save Here", "", true}));
    // The export may make no call through the simulated Mac's tools at all, so the archive's
    // password never reaches a command line.
    EXPECT_TRUE(mac.calls().empty()) << "no unzip, no command line holding the password";
    EXPECT_EQ(modeOf(mac.onHost(exported)), 0755u);
    // Only the export folder may be left in the chosen folder; any working folder the export used
    // must be gone.
    for (const auto& entry : std::filesystem::directory_iterator(mac.onHost(chosen))) {
        EXPECT_EQ(entry.path().filename(), "Veltrane MDM Scripts") << "nothing else is left";
    }
}

// Each row plants something at the export path itself. The test then checks that the alert and log
// name that path plus the row's reason, that the chosen folder is unchanged, and that nothing went
// into the folder the link row points at.
TEST_F(MdmScriptsExportTest, ADestinationAnotherUserCouldChangeIsRefusedAndLeftAlone) {
    const auto bobs = mac.onHost("/Users/bob/Scripts");
    std::filesystem::create_directories(bobs);
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> plant;
        std::string told;
    } cases[] = {
        {"a folder another uid owns",
         [](const std::filesystem::path& at) {
             std::filesystem::create_directory(at);
             // Handing a folder to another uid needs root, which the loop's skip below guards.
             ASSERT_EQ(::chown(at.c_str(), testing::unknownUid, testing::unknownUid), 0);
         },
         " belongs to another user; the scripts were not exported into it."},
        {"a folder every user can write",
         [](const std::filesystem::path& at) {
             std::filesystem::create_directory(at);
             // perms::all is 0777, so any user may write in the folder.
             std::filesystem::permissions(at, std::filesystem::perms::all);
         },
         " can be changed by other users; the scripts were not exported into it."},
        {"a link",
         [&](const std::filesystem::path& at) {
             std::filesystem::create_directory_symlink(bobs, at);
         },
         " is a symbolic link; the scripts were not exported through it."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The row is picked by the word "uid" in its name. Renaming that row would make it run
        // without root, and it would then fail at chown.
        if (std::string_view(row.name).find("uid") != std::string_view::npos &&
            !testing::canRunAsRoot()) {
            continue; // only root hands a folder to another uid
        }
        // All rows plant at the same path, so what the previous row left is cleared first.
        std::filesystem::remove_all(mac.onHost(exported));
        row.plant(mac.onHost(exported));
        const auto before = chosenFolderFiles();
        prompts.choices = {chosen};
        actions.exportMDMScripts();
        host.settle();
        EXPECT_EQ(prompts.alerts().back(), exportFailureAlert(exported + row.told));
        EXPECT_TRUE(mac.logged("❌ Failed to export MDM Scripts: " + exported + row.told));
        EXPECT_EQ(chosenFolderFiles(), before);
        // The link row points here. An empty folder shows that nothing was written through the
        // link.
        EXPECT_TRUE(std::filesystem::is_empty(bobs));
    }
}

// Makes the folder with exactly this mode, owned by `owner` when one is given (only root can).
void makeFolder(const std::filesystem::path& at, mode_t mode, std::optional<uid_t> owner = {}) {
    std::filesystem::create_directories(at);
    // chmod after creation sets exactly the mode asked for, which create_directories alone leaves
    // to the umask.
    ASSERT_EQ(::chmod(at.c_str(), mode), 0);
    if (owner) {
        ASSERT_EQ(::chown(at.c_str(), *owner, *owner), 0);
    }
}

// What is below a folder, each with its mode.
std::map<std::string, mode_t> treeBelow(const std::filesystem::path& folder) {
    // The folder itself is stored under ".", so a change to its own mode counts too. Entries map
    // to their mode only, so a content edit alone would not show.
    std::map<std::string, mode_t> tree{{".", modeOf(folder)}};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        tree[entry.path().lexically_relative(folder).string()] = modeOf(entry.path());
    }
    return tree;
}

// Each row picks its own folder. A non-empty told means the export must refuse with that reason,
// naming the first folder on the path that fails, and the chosen folder's tree of names and modes
// must stay as it was.
TEST_F(MdmScriptsExportTest, ExportsOnlyWhereEveryFolderOnTheWayIsTheUsersOrRootsAlone) {
    constexpr uid_t another = testing::unknownUid;
    const struct {
        const char* name;
        std::string chosen;
        std::function<void()> plant;
        std::string told; // empty: exported
        // Only the two rows of the user's own folders set this to false, since chmod on one's own
        // folder needs no root.
        bool needsRoot = true;
    } cases[] = {
        {"another user's folder that every user can write", "/Users/Shared/drop",
         [&] { makeFolder(mac.onHost("/Users/Shared/drop"), 0777, another); },
         "/Users/Shared/drop belongs to another user"},
        {"another user's sticky folder, whose owner may rename what is in it", "/Users/Shared/drop",
         [&] { makeFolder(mac.onHost("/Users/Shared/drop"), 01777, another); },
         "/Users/Shared/drop belongs to another user"},
        {"a folder of the user's inside another user's folder", "/Users/bob/Exports",
         [&] {
             // The chosen folder is the user's own but its parent is not, so the check must cover
             // every folder on the way, not just the last.
             makeFolder(mac.onHost("/Users/bob"), 0755, another);
             makeFolder(mac.onHost("/Users/bob/Exports"), 0755, mac.userUid());
         },
         "/Users/bob belongs to another user"},
        {"another user's link in a sticky folder", "/private/tmp/exports",
         [&] {
             const auto link = mac.onHost("/private/tmp/exports");
             std::filesystem::create_directory_symlink(mac.onHost(chosen), link);
             // lchown changes the owner of the link itself rather than of the folder it points to.
             ASSERT_EQ(::lchown(link.c_str(), another, another), 0);
         },
         "/private/tmp/exports is a link of another user"},
        {"the user's folder that every user can write", "/Users/alice/Drop",
         [&] { makeFolder(mac.onHost("/Users/alice/Drop"), 0777); },
         "/Users/alice/Drop can be changed by other users", false},
        {"the user's folder that the group can write", "/Users/alice/Team",
         [&] { makeFolder(mac.onHost("/Users/alice/Team"), 0770); },
         "/Users/alice/Team can be changed by other users", false},
        {"root's sticky folder", "/Users/Shared",
         [&] { makeFolder(mac.onHost("/Users/Shared"), 01777, 0); }, ""},
        {"root's sticky folder through root's link", "/tmp", [] {}, ""},
        {"a folder of the process's user, though the process has root's uid",
         "/Users/alice/Desktop", [&] { makeFolder(mac.onHost(chosen), 0700, mac.userUid()); }, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && !testing::canRunAsRoot()) {
            continue; // only root hands a file to another uid, or makes one root's
        }
        // Removes what the first rows plant under /Users/Shared, so one row's foreign or sticky
        // folder cannot decide the next row.
        std::filesystem::remove_all(mac.onHost("/Users/Shared"));
        row.plant();
        const auto folder = mac.onHost(row.chosen);
        // Taken before the export so that a refusal can be shown to write nothing, not even a mode
        // change.
        const auto before = treeBelow(folder);
        prompts.choices = {row.chosen};
        actions.exportMDMScripts();
        host.settle();
        const auto exportedThere = row.chosen + "/Veltrane MDM Scripts";
        if (row.told.empty()) {
            EXPECT_EQ(prompts.alerts().back(), exportSuccessAlert(exportedThere));
            EXPECT_TRUE(std::filesystem::exists(mac.onHost(exportedThere + "/README.txt")));
            // Removed so that the next row starts without an earlier export in place.
            std::filesystem::remove_all(mac.onHost(exportedThere));
            continue;
        }
        // In these messages the path comes from row.told, and a fixed closing sentence follows it.
        const auto message = row.told + "; the scripts were not exported.";
        EXPECT_EQ(prompts.alerts().back(), exportFailureAlert(message));
        EXPECT_TRUE(mac.logged("❌ Failed to export MDM Scripts: " + message));
        EXPECT_EQ(treeBelow(folder), before) << "nothing is written";
    }
}

// Plants a decoy that already holds its own export-named folder, then sets a link to it to be
// swapped in under a hidden name starting with the export folder's name. The export must fail,
// mention a link in the way, and leave the decoy's tree, modes and README text as planted, with no
// export in place.
TEST_F(MdmScriptsExportTest, ALinkPutInPlaceOfTheFolderItMadeRedirectsNothing) {
    const auto decoy = mac.onHost("/Users/alice/Decoy");
    testing::writeFile(decoy / "Veltrane MDM Scripts/README.txt", "the decoy's own");
    const auto before = treeBelow(decoy);
    testing::swapNextFolderForLink(".Veltrane MDM Scripts-", decoy);
    prompts.choices = {chosen};
    actions.exportMDMScripts();
    host.settle();
    EXPECT_EQ(prompts.alerts().back().title, "Export Failed");
    EXPECT_NE(prompts.alerts().back().body.find("a link is in the way"), std::string::npos)
        << prompts.alerts().back().body;
    EXPECT_EQ(treeBelow(decoy), before);
    EXPECT_EQ(testing::readText(decoy / "Veltrane MDM Scripts/README.txt"), "the decoy's own");
    EXPECT_FALSE(std::filesystem::exists(mac.onHost(exported)));
}

// A first export succeeds. The archive is then replaced by one sealed with another password. The
// failed second export must leave every file of the first, content included, exactly as it was.
TEST_F(MdmScriptsExportTest, AFailedReExportLeavesTheEarlierExportWhole) {
    prompts.choices = {chosen};
    actions.exportMDMScripts();
    host.settle();
    ASSERT_EQ(prompts.alerts().back(), exportSuccessAlert(exported));
    const auto earlier = chosenFolderFiles();
    // More than five entries makes sure the snapshot holds a real export, so the final comparison
    // is not between two near-empty maps.
    ASSERT_GT(earlier.size(), 5u);

    // The replacement holds a README and one script, so a partial extraction would visibly change
    // the snapshot.
    testing::replaceBundleArchive(mac, "Veltrane MDM Scripts.zip",
                                  {{"Veltrane MDM Scripts/README.txt", "x", 0644},
                                   {"Veltrane MDM Scripts/Scripts/a.sh", "x", 0755}},
                                  "another password");
    prompts.choices = {chosen};
    actions.exportMDMScripts();
    host.settle();
    EXPECT_EQ(prompts.alerts().back().body,
              "The MDM Scripts archive could not be extracted (unzip exit code 82).");
    EXPECT_EQ(chosenFolderFiles(), earlier);
}

TEST_F(MdmScriptsExportTest, ReportsAnArchiveThatDoesNotOpenWithUnzipsExitCode) {
    testing::replaceBundleArchive(mac, "Veltrane MDM Scripts.zip",
                                  {{"Veltrane MDM Scripts/a.sh", "x", 0755}}, "another password");
    prompts.choices = {chosen};
    actions.exportMDMScripts();
    host.settle();
    // Exactly one critical alert, so a failed extraction shows no success alert as well.
    EXPECT_EQ(prompts.alerts(),
              (std::vector<Alert>{
                  {AlertStyle::Critical, "Export Failed",
                   "The MDM Scripts archive could not be extracted (unzip exit code 82)."}}));
    // The only log entry is unzip's status. The loop below then checks that no log line contains
    // the bundle's password.
    EXPECT_EQ(mac.log.entries(), std::vector<std::string>{"❌ unzip exited with status 82"});
    const auto password = testing::bundlePassword(mac);
    // Stops the test before the loop when no password could be read from the bundle.
    ASSERT_FALSE(password.empty());
    for (const auto& line : mac.log.entries()) {
        EXPECT_EQ(line.find(password), std::string::npos);
    }
}

TEST_F(MdmScriptsExportTest, AMissingArchiveOrACancelledPanelDoesNothingMore) {
    // No choice is queued, so the panel counts as cancelled: no alert is shown and nothing is
    // written.
    actions.exportMDMScripts(); // cancelled
    EXPECT_TRUE(prompts.alerts().empty());
    EXPECT_FALSE(std::filesystem::exists(mac.onHost(exported)));

    std::filesystem::remove(mac.onHost(testing::resources + "/Veltrane MDM Scripts.zip"));
    actions.exportMDMScripts();
    // Still one panel, the cancelled one. With the archive gone, the second call stops before
    // asking for a folder.
    EXPECT_EQ(prompts.panels.size(), 1u);
    EXPECT_EQ(prompts.alerts(),
              (std::vector<Alert>{{AlertStyle::Critical, "Scripts Archive Not Found",
                                   "\"Veltrane MDM Scripts.zip\" could not be located in the app "
                                   "bundle's Resources folder."}}));
    EXPECT_TRUE(mac.logged("❌ Veltrane MDM Scripts.zip not found in app bundle Resources"));
}

} // namespace
} // namespace veltrane::tools
