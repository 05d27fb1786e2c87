/*
 * Tests the uninstaller action end to end on simulated Macs. It extracts the bundle's
 * password-protected archive into a new work folder in the user's home, hands the extracted
 * script's text to osascript to run as root, and reports through alerts, log lines and a quit. The
 * uninstall helper drives one run with its own host and prompts, settles the background loop, then
 * runs the work queued for later. Other cases plant links, FIFOs, swapped bundles and loosened
 * folder permissions, some of them needing root, and check what root reads, runs and removes.
 */
#include "tools/Uninstaller.hpp"

#include "BundleArchives.hpp"
#include "FakePrompts.hpp"
#include "ToolHost.hpp"
#include "testkit/HeldStandIn.hpp"
#include "testkit/TemporaryFolder.hpp"
#include "tools/Sha256.hpp"
#include "tools/UninstallerSteps.hpp"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace veltrane::tools {

using settings_window::Alert;
using settings_window::AlertStyle;
namespace {

using testing::callByThisProcess;
using testing::MacWithStandIns;
using Lines = std::vector<std::string>;

// The simulated user's home, as a Mac path.
const std::string alice = "/Users/alice";

// The uninstaller's work folders in a home folder.
std::vector<std::filesystem::path> workFolders(const MacWithStandIns& mac,
                                               const std::string& home = alice) {
    // Only entries whose names start with the work-folder prefix count; tests use the count to see
    // whether a run kept or removed its folder.
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(mac.onHost(home))) {
        if (entry.path().filename().string().starts_with(".VeltraneUninstaller-")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// What one run leaves behind: its alerts, how many times it asked to quit, and its requests to
// hold or release the agent's scheduled work.
struct Uninstalled {
    std::vector<Alert> alerts;
    int quits = 0; // once every alert was dismissed and the work queued for later was done
    std::vector<bool> holds; // of the agent's scheduled work
};

// Runs the uninstaller once, to its end.
Uninstalled uninstall(const platform::Platform& platform) {
    // A host and prompts of its own, so counts and alerts start empty for each run.
    testing::ToolHost host;
    testing::FakePrompts prompts;
    const auto context = host.context(platform);
    {
        // The uninstaller is destroyed after settle() and before the queued work runs, so that
        // work runs without it.
        Uninstaller uninstaller(context, prompts);
        uninstaller.launchVeltraneUninstaller();
        host.settle();
    }
    // Queued work runs in the order it was queued; its delays are ignored.
    for (const auto& [delay, work] : prompts.later) {
        work();
    }
    return {prompts.alerts(), host.quits, host.holds};
}

// value() throws if hashing fails, which fails the test.
std::string digestOf(const std::filesystem::path& file) {
    return sha256Hex(testing::readText(file)).value();
}

// A normal run: the installed files are removed, the managed preferences stay, the work folder
// stays, and the application quits once.
TEST(Uninstaller, RunsTheBundlesScriptWithAdministratorPrivilegesAndKeepsItsFolder) {
    MacWithStandIns mac;
    // Each of these must be gone after the run.
    for (const auto* file : {"/Library/LaunchAgents/com.dorvik.veltrane.plist",
                             "/Library/LaunchAgents/com.dorvik.veltrane.headless.plist",
                             "/Library/Preferences/com.dorvik.veltrane.settings.plist",
                             "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist",
                             "/Users/alice/Library/Preferences/com.dorvik.veltrane-runtime.plist",
                             "/Users/alice/Library/LaunchAgents/com.dorvik.veltrane.plist"}) {
        testing::writeFile(mac.onHost(file), "present");
    }
    // A file under Managed Preferences must survive the run.
    testing::writeFile(
        mac.onHost("/Library/Managed Preferences/com.dorvik.veltrane.settings.plist"),
        "the profile's");

    const auto uninstalled = uninstall(mac.platform());
    EXPECT_TRUE(uninstalled.alerts.empty());
    EXPECT_EQ(uninstalled.quits, 1) << "the application ends once the script has run";

    const auto folders = workFolders(mac);
    ASSERT_EQ(folders.size(), 1u);
    const auto name = folders[0].filename().string();
    // The folder name is the prefix followed by exactly 36 characters.
    EXPECT_EQ(name.size(), std::string(".VeltraneUninstaller-").size() + 36) << name;
    const auto script = alice + "/" + name + "/Veltrane Uninstaller.sh";
    EXPECT_TRUE(std::filesystem::exists(mac.onHost(script))) << "the folder stays after a run";
    EXPECT_EQ(mac.log.entries(),
              (Lines{"✅ Running Veltrane Uninstaller via osascript from " + script,
                     "✅ Veltrane Uninstaller script completed successfully"}));
    const auto calls = mac.calls();
    ASSERT_FALSE(calls.empty());
    // The first call is osascript with arguments built from the script's text, its digest and the
    // bundle path. Root therefore runs the text that was read, not whatever file is at the path
    // later.
    EXPECT_EQ(calls[0],
              callByThisProcess("/usr/bin/osascript",
                                uninstallerOsascriptArguments(testing::readText(mac.onHost(script)),
                                                              digestOf(mac.onHost(script)),
                                                              "/Applications/Veltrane.app")))
        << "root is handed the script's text, not its path";
    // The agent's work is held once and never released, because the application quits.
    EXPECT_EQ(uninstalled.holds, std::vector<bool>{true}) << "the agent's work stays held";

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
    // Builds the launchctl call that boots a label out of the user's GUI domain, for example
    // gui/501/label for uid 501.
    const auto bootout = [&](const std::string& label) {
        return callByThisProcess("/bin/launchctl",
                                 {"bootout", "gui/" + std::to_string(mac.userUid()) + "/" + label});
    };
    EXPECT_NE(std::ranges::find(calls, bootout("com.github.macadmins.Nudge")), calls.end());
    // The application's own agent must not be booted out.
    EXPECT_EQ(std::ranges::find(calls, bootout("com.dorvik.veltrane")), calls.end())
        << "booting its agent out would end the application before it tells the result";
}

// Each row prepares one failure and gives the alert, the start of the last log line, whether the
// work folder stays, whether the app quits, and the hold requests.
TEST(Uninstaller, EachFailureHasItsAlertAndRemovesTheFolderButACancelKeepsIt) {
    using archives::ArchiveEntry;
    const struct {
        const char* name;
        std::function<void(MacWithStandIns&)> prepare;
        std::optional<Alert> alert;
        std::string logged; // the last log line
        bool keepsFolder;
        bool quits = false;        // the script ran as root
        std::vector<bool> holds{}; // of the agent's scheduled work
    } cases[] = {
        {"the wrong password",
         [](MacWithStandIns& mac) {
             // The archive is zipped again with another password, so unzip exits with 82 and the
             // folder is removed.
             testing::replaceBundleArchive(mac, "VeltraneResource.zip",
                                           {{"Veltrane Uninstaller.sh", "exit 0", 0755}},
                                           "another password");
         },
         Alert{AlertStyle::Critical, "Could Not Launch Uninstaller",
               "The archive could not be extracted (unzip exit code 82)."},
         "❌ unzip exited with status 82 — wrong password or corrupt archive", false},
        {"a script only inside a hidden folder",
         [](MacWithStandIns& mac) {
             // The script exists only inside a hidden folder, so it counts as not found inside the
             // extracted archive.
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
             // osascript exits 1 with the cancel message. There is no alert and no quit, the
             // folder stays, and the hold is released again.
             mac.answer("osascript", "-e", "", "0:1: execution error: User canceled. (-128)\n", 1);
         },
         std::nullopt,
         "❌ osascript exited with status 1: 0:1: execution error: User canceled. (-128)",
         true,
         false,
         {true, false}},
        {"a script that fails with a message",
         [](MacWithStandIns& mac) {
             // The alert strips the surrounding blanks and line feeds. The log joins the lines
             // with U+FFFD so the entry stays on one line.
             mac.answer("osascript", "-e", "",
                        "\n  rm: cannot remove the app\nrm: cannot remove its notifier  \n", 1);
         },
         Alert{AlertStyle::Critical, "Uninstaller Failed",
               "rm: cannot remove the app\nrm: cannot remove its notifier"},
         "❌ osascript exited with status 1: rm: cannot remove the app\uFFFDrm: cannot remove its "
         "notifier",
         false,
         true,
         {true}},
        {"root refusing to run it",
         [](MacWithStandIns& mac) {
             // A refusal with status 75 shows the message, does not quit, and releases the hold.
             mac.answer("osascript", "-e", "",
                        "0:1: execution error: Veltrane Uninstaller: refused; nothing was "
                        "removed. (75)\n",
                        1);
         },
         Alert{AlertStyle::Critical, "Uninstaller Failed",
               "0:1: execution error: Veltrane Uninstaller: refused; nothing was removed. (75)"},
         "❌ osascript exited with status 1: 0:1: execution error: Veltrane Uninstaller: refused",
         false,
         false,
         {true, false}},
        {"a script that fails silently",
         [](MacWithStandIns& mac) { mac.answer("osascript", "-e", "", "", 3); },
         Alert{AlertStyle::Critical, "Uninstaller Failed",
               "The uninstaller script exited with a non-zero status (3)."},
         "❌ osascript exited with status 3: ",
         false,
         true,
         {true}},
        {"osascript missing",
         [](MacWithStandIns& mac) { std::filesystem::remove(mac.onHost("/usr/bin/osascript")); },
         Alert{AlertStyle::Critical, "Could Not Launch Uninstaller", ""},
         "❌ Failed to run osascript: ",
         false,
         false,
         {true, false}},
    };
    // Every row runs on a new simulated Mac, so no state carries over between rows.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        MacWithStandIns mac;
        row.prepare(mac);
        const auto [alerts, quits, holds] = uninstall(mac.platform());
        EXPECT_EQ(quits, row.quits ? 1 : 0);
        EXPECT_EQ(holds, row.holds);
        ASSERT_EQ(alerts.size(), row.alert ? 1u : 0u);
        // An empty expected body means the error text varies, so only the fixed opening is
        // compared.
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
        for (const auto& entry : mac.log.entries()) {
            // Every log entry must be a single line, including those that carry osascript's
            // output.
            EXPECT_EQ(entry.find('\n'), std::string::npos) << "one line: " << entry;
        }
        // Only a cancel keeps the work folder.
        EXPECT_EQ(workFolders(mac).size(), row.keepsFolder ? 1u : 0u);
        // No row lets the script remove anything, so the bundle is still there.
        EXPECT_TRUE(std::filesystem::exists(mac.onHost("/Applications/Veltrane.app")));
    }
}

// failedRun reads the last parenthesised status: -128 is a cancel, 75 is a refusal, and anything
// else, or none, counts as a partial removal. For example, "(75) and then failed (1)" ends in 1
// and is RemovedSome; "(175)" is not 75.
TEST(Uninstaller, AFailedRunIsToldApartByTheStatusOsascriptNamesLast) {
    const struct {
        const char* standardError;
        FailedRun ended;
    } cases[] = {
        {"0:1: execution error: User canceled. (-128)\n", FailedRun::Cancelled},
        {"0:1: execution error: Veltrane Uninstaller: refused; nothing was removed. (75)",
         FailedRun::RemovedNothing},
        {"0:1: execution error: Veltrane Uninstaller: could not remove /Applications (1)",
         FailedRun::RemovedSome},
        {"0:1: execution error: a script that printed (75) and then failed (1)",
         FailedRun::RemovedSome},
        {"0:1: execution error: (-128) named, and a status of (2)", FailedRun::RemovedSome},
        {"(175)", FailedRun::RemovedSome},
        {"", FailedRun::RemovedSome},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(failedRun(row.standardError), row.ended) << row.standardError;
    }
}

// A home whose path contains a double quote and a $(touch …) substitution must be passed along as
// data. The marker file never appears, yet the script runs and the work folder is made in that
// home.
TEST(Uninstaller, AHomeFolderNamedLikeShellSyntaxRunsNoCommand) {
    MacWithStandIns mac;
    const auto marker = mac.onHost("/marker");
    const std::string home = "/Users/Q\"x$(touch " + marker.string() + ")";
    // Adds a user with uid 502 and that home to the simulated passwd file.
    testing::writeFile(mac.onHost("/etc/passwd"), testing::readText(mac.onHost("/etc/passwd")) +
                                                      "quinn:*:502:502:Quinn:" + home +
                                                      ":/bin/zsh\n");
    std::filesystem::create_directories(mac.onHost(home));
    // The same simulated Mac's root and bundle, seen by the user with uid 502.
    platform::simulated::SimulatedMac asQuinn(mac.root(), "/Applications/Veltrane.app", 502);

    EXPECT_TRUE(uninstall(asQuinn.platformWith(mac.clock, mac.log, mac.http)).alerts.empty());
    EXPECT_FALSE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists(mac.onHost("/Applications/Veltrane.app")))
        << "the script itself ran";
    EXPECT_EQ(workFolders(mac, home).size(), 1u);
}

// A file that even root cannot remove, for as long as the value lives.
class ImmutableFile {
public:
    explicit ImmutableFile(std::filesystem::path file) : file_(std::move(file)) { set(true); }
    ~ImmutableFile() { set(false); }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

private:
    // Reads the file's inode flags, sets or clears FS_IMMUTABLE_FL, and writes them back; changing
    // the flag needs root.
    void set(bool immutable) const {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << file_;
        int flags = 0;
        EXPECT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        EXPECT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0) << "immutable files need root";
        ::close(fd);
    }
    std::filesystem::path file_;
};

// A home folder of its own uid, with its Library and the two folders the uninstaller looks in.
void makeHome(const MacWithStandIns& mac, const std::string& home, uid_t uid) {
    for (const auto* folder : {"/Library/Preferences", "/Library/LaunchAgents"}) {
        std::filesystem::create_directories(mac.onHost(home + folder));
    }
    for (const auto* path : {"", "/Library", "/Library/Preferences", "/Library/LaunchAgents"}) {
        ASSERT_EQ(::lchown(mac.onHost(home + path).c_str(), uid, uid), 0);
    }
}

// A copy of the Mac's Veltrane.app at the Mac path, its folders made.
void copyBundle(const MacWithStandIns& mac, const std::string& at) {
    std::filesystem::create_directories(mac.onHost(at).parent_path());
    std::filesystem::copy(mac.onHost("/Applications/Veltrane.app"), mac.onHost(at),
                          std::filesystem::copy_options::recursive);
}

// Whatever is at `at` is removed first. The link points to the target's host path, so it leads to
// the real folder on the host.
void link(const MacWithStandIns& mac, const std::string& target, const std::string& at) {
    std::filesystem::remove_all(mac.onHost(at));
    std::filesystem::create_symlink(mac.onHost(target), mac.onHost(at));
}

// Run as root, the script must skip every home whose Library folders are links or not owned by the
// home's owner. It must leave links themselves in place and change no file outside the homes,
// while still removing the user's own file and the bundle.
TEST(Uninstaller, RootFollowsNoLinkAUserPlantedAndRemovesOnlyRegularFiles) {
    if (!testing::canRunAsRoot()) {
        GTEST_SKIP() << "planting other users' folders needs root";
    }
    MacWithStandIns mac;
    // Files outside any home that a followed link could reach; each must keep its text.
    const std::vector<std::string> administratorsFiles{
        "/Library/LaunchAgents/com.github.macadmins.Nudge.plist",
        "/Library/Preferences/com.github.macadmins.Nudge.json",
        "/Library/Elsewhere/com.github.macadmins.Nudge.json",
        "/Library/Elsewhere/com.dorvik.veltrane-runtime.plist"};
    for (const auto& file : administratorsFiles) {
        testing::writeFile(mac.onHost(file), "the administrator's");
    }
    const std::string bobsAgent = "/Users/bob/Library/LaunchAgents/com.dorvik.veltrane.plist";
    const struct {
        const char* name;
        std::string home;
        std::function<void(const std::string& home)> plant;
    } homes[] = {
        {"/Users/Shared, which every user can write, with its Library a link to /Library",
         "/Users/Shared",
         [&](const std::string& home) { link(mac, "/Library", home + "/Library"); }},
        {"Library/Preferences a link", "/Users/bob",
         [&](const std::string& home) {
             link(mac, "/Library/Preferences", home + "/Library/Preferences");
             testing::writeFile(mac.onHost(bobsAgent), "bob's, in a home that is skipped");
         }},
        {"Library/LaunchAgents a link", "/Users/carol",
         [&](const std::string& home) {
             link(mac, "/Library/LaunchAgents", home + "/Library/LaunchAgents");
         }},
        {"Library a link", "/Users/dave",
         [&](const std::string& home) { link(mac, "/Library", home + "/Library"); }},
        {"Library/Preferences not the home owner's", "/Users/erin",
         [&](const std::string& home) {
             const auto folder = home + "/Library/Preferences";
             // With its Preferences owned by root, erin's home is not hers to clean, so the file
             // inside must stay.
             ASSERT_EQ(::lchown(mac.onHost(folder).c_str(), 0, 0), 0);
             testing::writeFile(mac.onHost(folder + "/com.github.macadmins.Nudge.json"),
                                "root's, in a folder root owns");
         }},
        {"the files themselves links", "/Users/frank",
         [&](const std::string& home) {
             // frank's files are links to the administrator's files; the links must stay as links
             // and their targets must be unchanged.
             link(mac, "/Library/Elsewhere/com.github.macadmins.Nudge.json",
                  home + "/Library/Preferences/com.github.macadmins.Nudge.json");
             link(mac, "/Library/Elsewhere/com.dorvik.veltrane-runtime.plist",
                  home + "/Library/Preferences/com.dorvik.veltrane-runtime.plist");
         }},
    };
    // Shared is owned by root (0); the other homes get 601 to 605 in row order, so bob gets 601
    // and frank 605.
    uid_t uid = 600;
    for (const auto& row : homes) {
        makeHome(mac, row.home, row.home == "/Users/Shared" ? 0 : ++uid);
        row.plant(row.home);
    }
    // The user's own file in her own folder goes, as ever.
    const auto alicesNudge =
        mac.onHost(alice + "/Library/Preferences/com.github.macadmins.Nudge.json");
    testing::writeFile(alicesNudge, "alice's");

    EXPECT_TRUE(uninstall(mac.platform()).alerts.empty());

    for (const auto& file : administratorsFiles) {
        EXPECT_EQ(testing::readText(mac.onHost(file)), "the administrator's") << file;
    }
    EXPECT_TRUE(std::filesystem::exists(
        mac.onHost("/Users/erin/Library/Preferences/com.github.macadmins.Nudge.json")));
    EXPECT_TRUE(std::filesystem::is_symlink(
        mac.onHost("/Users/frank/Library/Preferences/com.github.macadmins.Nudge.json")));
    // bob's agent stays because his home is skipped once its Preferences folder is a link.
    EXPECT_TRUE(std::filesystem::exists(mac.onHost(bobsAgent)));
    EXPECT_FALSE(std::filesystem::exists(alicesNudge));
    EXPECT_FALSE(std::filesystem::exists(mac.onHost("/Applications/Veltrane.app")));
}

// Caps the size of the files this process and its children write, for as long as it lives, so
// that a root that reads an endless file cannot fill the disk.
class FileSizeCap {
public:
    // Only the soft limit is lowered, and never above the hard limit, which an unprivileged
    // process cannot raise.
    explicit FileSizeCap(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        rlimit capped = before_;
        capped.rlim_cur = std::min(bytes, before_.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() { ::setrlimit(RLIMIT_FSIZE, &before_); }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit before_{};
};

// During the prompt, a shell command replaces the extracted script with something else. Root must
// neither read nor run it, and must instead run the bundle's own script text.
TEST(Uninstaller, RootReadsNothingPutInTheExtractedScriptsPlaceDuringThePrompt) {
    const struct {
        const char* name;
        std::string put; // shell commands, with $script the extracted script and $marker
    } cases[] = {
        {"another script", "printf '#!/bin/sh\\ntouch \"%s\"\\n' \"$marker\" > \"$script\""},
        // A writer waits for a reader, and marks that one came; the test ends it.
        {"a FIFO",
         "rm -f \"$script\" && mkfifo \"$script\" &&\n"
         "  { ( exec 3> \"$script\"; touch \"$marker\" ) < /dev/null > /dev/null 2>&1 & }"},
        {"a link to /dev/zero", "ln -sfn /dev/zero \"$script\""},
        {"a link to a file only root can read", "ln -sfn \"$secret\" \"$script\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        MacWithStandIns mac;
        const auto marker = mac.onHost("/read-or-ran");
        const auto secret = mac.onHost("/private/var/root/secret");
        testing::writeFile(secret, "root's secret");
        std::filesystem::permissions(secret, std::filesystem::perms::owner_read);
        const auto swapped = mac.onHost("/swapped");
        // A shell snippet that sets marker and secret, then loops over the script in every work
        // folder and runs the row's command on it. The swapped file is touched only if that
        // command succeeded.
        mac.duringThePrompt("marker='" + marker.string() + "' secret='" + secret.string() +
                            "'\nfor script in '" + mac.onHost(alice).string() +
                            "'/.VeltraneUninstaller-*/'Veltrane Uninstaller.sh'; do\n  " + row.put +
                            " && touch '" + swapped.string() + "'\ndone\n");

        const auto uninstalled = [&] {
            // 64 << 20 is 67,108,864 bytes, so reading /dev/zero into a file stops there instead
            // of filling the disk.
            const FileSizeCap cap(64 << 20);
            return uninstall(mac.platform());
        }();

        // Proves the replacement happened, so the other checks are meaningful.
        ASSERT_TRUE(std::filesystem::exists(swapped)) << "the script's place was taken";
        EXPECT_FALSE(std::filesystem::exists(marker)) << "root read or ran what was put there";
        EXPECT_EQ(uninstalled.alerts, std::vector<Alert>{});
        EXPECT_FALSE(std::filesystem::exists(mac.onHost("/Applications/Veltrane.app")))
            << "the bundle's own script ran";
        EXPECT_EQ(uninstalled.quits, 1);
        for (const auto& folder : workFolders(mac)) {
            // Ends a writer that still waits for a reader.
            const auto fifo = folder / "Veltrane Uninstaller.sh";
            // Opening the read end without blocking and closing it releases a writer still blocked
            // opening the FIFO.
            if (std::filesystem::is_fifo(fifo)) {
                ::close(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
            }
        }
    }
}

// During the prompt, the folder holding the started bundle is moved aside and replaced by a link
// to another user's Applications. Root must not remove the bundle behind the link, must name the
// started path in a failure alert, and must still remove the rest.
TEST(Uninstaller, ABundlePathSwappedForALinkDuringThePromptLeadsRootNowhereElse) {
    MacWithStandIns mac;
    const std::string started = alice + "/Apps/Veltrane.app";
    const std::string bobs = "/Users/bob/Applications/Veltrane.app";
    for (const auto& bundle : {started, bobs}) {
        copyBundle(mac, bundle);
    }
    // As root, bob's tree is given to uid 602 and his home closed to others, so it is truly
    // another user's.
    if (testing::canRunAsRoot()) {
        const auto bob = mac.onHost("/Users/bob");
        for (const auto& entry : std::filesystem::recursive_directory_iterator(bob)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), 602, 602), 0);
        }
        ASSERT_EQ(::lchown(bob.c_str(), 602, 602), 0);
        std::filesystem::permissions(bob, std::filesystem::perms::owner_all);
    }
    // Alice's folder moves aside, and a link to bob's takes its name.
    const auto apps = mac.onHost(alice + "/Apps");
    mac.duringThePrompt("mv '" + apps.string() + "' '" + apps.string() + "-aside' && ln -s '" +
                        mac.onHost("/Users/bob/Applications").string() + "' '" + apps.string() +
                        "'\n");
    // The application counts as started from the bundle under Apps.
    platform::simulated::SimulatedMac fromApps(mac.root(), started, mac.userUid());

    const auto [alerts, quits, holds] =
        uninstall(fromApps.platformWith(mac.clock, mac.log, mac.http));

    EXPECT_TRUE(std::filesystem::exists(mac.onHost(bobs + "/Contents/Info.plist")));
    EXPECT_TRUE(std::filesystem::exists(mac.onHost(alice + "/Apps-aside/Veltrane.app")));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Uninstaller Failed");
    EXPECT_NE(alerts[0].body.find(started), std::string::npos) << alerts[0].body;
    EXPECT_EQ(alerts[0].body.find("has been removed"), std::string::npos) << alerts[0].body;
    EXPECT_FALSE(std::filesystem::exists(mac.onHost("/Applications/Veltrane.app")))
        << "the rest is removed all the same";
    EXPECT_EQ(quits, 1);
}

// Each row loosens one tool folder, writable by group or others or owned by an unknown uid. The
// run must then be refused with "nothing was removed": no quit, the bundle and settings left, and
// the work folder removed.
TEST(Uninstaller, AToolRootThatOthersCouldChangeIsRefusedAndNothingIsRemoved) {
    const struct {
        const char* name;
        std::string folder; // a Mac path
        std::filesystem::perms added;
        bool anotherOwner = false;
    } cases[] = {
        {"usr/bin writable by others", "/usr/bin", std::filesystem::perms::others_write},
        {"bin writable by its group", "/bin", std::filesystem::perms::group_write},
        {"the root writable by others", "/", std::filesystem::perms::others_write},
        {"usr/libexec another user's", "/usr/libexec", std::filesystem::perms::none, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.anotherOwner && !testing::canRunAsRoot()) {
            // Rows that change an owner are skipped without root.
            continue; // giving a folder away needs root
        }
        MacWithStandIns mac;
        const auto settings =
            mac.onHost(alice + "/Library/Preferences/com.dorvik.veltrane.settings.plist");
        testing::writeFile(settings, "present");
        const auto folder = mac.onHost(row.folder);
        std::filesystem::permissions(folder, row.added, std::filesystem::perm_options::add);
        if (row.anotherOwner) {
            ASSERT_EQ(::lchown(folder.c_str(), testing::unknownUid, testing::unknownUid), 0);
        }

        const auto [alerts, quits, holds] = uninstall(mac.platform());

        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "Uninstaller Failed");
        EXPECT_NE(alerts[0].body.find("nothing was removed"), std::string::npos) << alerts[0].body;
        EXPECT_TRUE(std::filesystem::exists(mac.onHost("/Applications/Veltrane.app")));
        EXPECT_TRUE(std::filesystem::exists(settings));
        EXPECT_EQ(quits, 0) << "the agent goes on";
        EXPECT_TRUE(workFolders(mac).empty());
    }
}

// A folder above the simulated Mac's root that others could change must also refuse the run, and
// the alert must name that folder.
TEST(Uninstaller, AFolderAboveTheToolRootThatOthersCouldChangeIsRefusedAndNothingIsRemoved) {
    using std::filesystem::perms;
    const struct {
        const char* name;
        perms mode;
        uid_t owner;
    } cases[] = {
        {"writable by others", perms::all, ::getuid()},
        {"sticky and another user's", perms::all | perms::sticky_bit, testing::unknownUid},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.owner != ::getuid() && !testing::canRunAsRoot()) {
            continue; // giving a folder away needs root
        }
        MacWithStandIns mac;
        const testing::TemporaryFolder above;
        const auto root = above.path() / "mac";
        // cp -a keeps modes and owners, so the copy differs from the original only in the folder
        // above it.
        ASSERT_EQ(
            std::system(("cp -a '" + mac.root().string() + "' '" + root.string() + "'").c_str()),
            0);
        // The first row gives the folder mode 0777; the second gives it 01777, sticky, owned by an
        // unknown uid.
        std::filesystem::permissions(above.path(), row.mode);
        ASSERT_EQ(::lchown(above.path().c_str(), row.owner, row.owner), 0);
        platform::simulated::SimulatedMac below(root, "/Applications/Veltrane.app", mac.userUid());

        const auto [alerts, quits, holds] =
            uninstall(below.platformWith(mac.clock, mac.log, mac.http));

        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_NE(alerts[0].body.find(above.path().string()), std::string::npos) << alerts[0].body;
        EXPECT_NE(alerts[0].body.find("nothing was removed"), std::string::npos) << alerts[0].body;
        EXPECT_TRUE(std::filesystem::exists(root / "Applications/Veltrane.app"));
        EXPECT_EQ(quits, 0);
    }
}

// A replacement script records five lines: its own path, its folder's mode and owner, the argument
// count and first argument, HOME or "none", and PATH.
TEST(Uninstaller, RootRunsACopyInAFolderOnlyRootCanWriteGivenTheBundleAndRemovesIt) {
    MacWithStandIns mac;
    testing::replaceBundleArchive(
        mac, "VeltraneResource.zip",
        {{"Veltrane Uninstaller.sh",
          "#!/bin/bash\nfolder=$(dirname \"$0\")\n"
          "{ echo \"$0\"; ls -nd \"$folder\" | awk '{print $1, $3}'; echo \"$#:$1\"; "
          "echo \"${HOME-none}\"; echo \"$PATH\"; } > \"$VELTRANE_MAC_ROOT/ran\"\n",
          0755}},
        testing::bundlePassword(mac));

    EXPECT_TRUE(uninstall(mac.platform()).alerts.empty());

    const auto ran = testing::splitLines(testing::readText(mac.onHost("/ran")));
    ASSERT_EQ(ran.size(), 5u);
    // The copy lies outside the simulated Mac's root and is gone after the run.
    EXPECT_EQ(ran[0].find(mac.root().string()), std::string::npos) << ran[0];
    EXPECT_FALSE(std::filesystem::exists(ran[0])) << "the copy is removed afterwards";
    // The folder is mode 0700 and owned by the uid the run has as root, which here is the test's
    // own.
    EXPECT_EQ(ran[1], "drwx------ " + std::to_string(::getuid())) << "root's, as it runs";
    // Exactly one argument is passed: the bundle's Mac path.
    EXPECT_EQ(ran[2], "1:/Applications/Veltrane.app");
    EXPECT_EQ(ran[3], "none") << "an environment of root's own, not the caller's";
    std::string path;
    // PATH is the host paths of /usr/bin, /bin, /usr/sbin and /sbin joined with colons, in that
    // order.
    for (const auto* folder : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
        path += (path.empty() ? "" : ":") + mac.onHost(folder).string();
    }
    EXPECT_EQ(ran[4], path);
}

// With the state file and one file in the bundle made immutable, the alert names each once as
// "could not remove …" and does not claim success. The other files still go, and the app quits
// after the alert.
TEST(Uninstaller, WhatCouldNotBeRemovedIsNamedAndTheRunFails) {
    if (!testing::canRunAsRoot()) {
        GTEST_SKIP() << "immutable files need root";
    }
    MacWithStandIns mac;
    const std::string state = alice + "/Library/Preferences/com.dorvik.veltrane-runtime.plist";
    const std::string inBundle = "/Applications/Veltrane.app/Contents/Resources/Logo.png";
    testing::writeFile(mac.onHost(state), "state");
    testing::writeFile(mac.onHost("/Library/Preferences/com.dorvik.veltrane.settings.plist"),
                       "settings");
    const ImmutableFile stuckState(mac.onHost(state));
    const ImmutableFile stuckInBundle(mac.onHost(inBundle));

    const auto [alerts, quits, holds] = uninstall(mac.platform());

    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Uninstaller Failed");
    for (const auto& path : {state, std::string("/Applications/Veltrane.app")}) {
        const auto line = "could not remove " + path;
        const auto named = alerts[0].body.find(line);
        EXPECT_NE(named, std::string::npos) << alerts[0].body;
        EXPECT_EQ(alerts[0].body.find(line, named + 1), std::string::npos)
            << "named once: " << alerts[0].body;
    }
    EXPECT_EQ(alerts[0].body.find("has been removed"), std::string::npos) << alerts[0].body;
    EXPECT_FALSE(std::filesystem::exists(
        mac.onHost("/Library/Preferences/com.dorvik.veltrane.settings.plist")))
        << "the rest is removed all the same";
    EXPECT_EQ(quits, 1) << "once the result was dismissed";
}

// The run fails, naming the bundle that started it and why it was left.
void expectLeft(const std::vector<Alert>& alerts, const std::string& bundle,
                const std::string& why) {
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].title, "Uninstaller Failed");
    EXPECT_NE(alerts[0].body.find("did not remove " + bundle + ": " + why), std::string::npos)
        << alerts[0].body;
    EXPECT_EQ(alerts[0].body.find("has been removed"), std::string::npos) << alerts[0].body;
}

TEST(Uninstaller, RemovesTheBundleThatStartedItWhereverItIsWhenItIsVeltranes) {
    const struct {
        const char* name;
        std::string bundle;
        std::string identifier;
        bool removed;
    } cases[] = {
        {"a Veltrane.app in Downloads", "/Users/alice/Downloads/Veltrane.app",
         "com.dorvik.veltrane", true},
        {"another identifier", "/Users/alice/Downloads/Other.app", "com.example.other", false},
        {"a folder not named .app", "/Users/alice/Downloads/Veltrane", "com.dorvik.veltrane",
         false},
        {"in a folder whose name ends in a line feed", "/Users/alice/Apps\n/Veltrane.app",
         "com.dorvik.veltrane", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        MacWithStandIns mac;
        copyBundle(mac, row.bundle);
        const auto info = mac.onHost(row.bundle + "/Contents/Info.plist");
        auto text = testing::readText(info);
        const std::string identifier = "<string>com.dorvik.veltrane</string>";
        // Swaps the identifier string in the copied Info.plist; find assumes the copy contains it.
        text.replace(text.find(identifier), identifier.size(),
                     "<string>" + row.identifier + "</string>");
        testing::writeFile(info, text);
        platform::simulated::SimulatedMac started(mac.root(), row.bundle, mac.userUid());

        const auto alerts = uninstall(started.platformWith(mac.clock, mac.log, mac.http)).alerts;

        // The bundle in /Applications goes in every row.
        EXPECT_EQ(std::filesystem::exists(mac.onHost(row.bundle)), !row.removed);
        EXPECT_FALSE(std::filesystem::exists(mac.onHost("/Applications/Veltrane.app")));
        if (row.removed) {
            EXPECT_EQ(alerts, std::vector<Alert>{});
        } else {
            expectLeft(alerts, row.bundle, "it is not a Veltrane application");
        }
    }
}

// Many runs at once make the Mac as busy as a loaded machine does: each must still find every
// genuine bundle Veltrane's, the one that started it and those at the usual places.
TEST(Uninstaller, EveryGenuineBundleIsFoundVeltranesHoweverManyRunsAtOnce) {
    // Sixteen runs at once, each on its own Mac with copies in Downloads and Utilities beside the
    // one in Applications.
    const std::string started = alice + "/Downloads/Veltrane.app";
    const std::vector<std::string> bundles{started, "/Applications/Veltrane.app",
                                           "/Applications/Utilities/Veltrane.app"};
    constexpr int runs = 16;
    std::vector<std::unique_ptr<MacWithStandIns>> macs;
    std::vector<std::unique_ptr<platform::simulated::SimulatedMac>> startedFrom;
    for (int run = 0; run < runs; ++run) {
        auto& mac = *macs.emplace_back(std::make_unique<MacWithStandIns>());
        for (const auto& bundle : {bundles[0], bundles[2]}) {
            copyBundle(mac, bundle);
        }
        startedFrom.push_back(std::make_unique<platform::simulated::SimulatedMac>(
            mac.root(), started, mac.userUid()));
    }
    std::vector<std::vector<Alert>> alerts(runs);
    {
        // The jthreads join when this block ends, so the alerts are read only after every run is
        // done.
        std::vector<std::jthread> threads;
        for (int run = 0; run < runs; ++run) {
            threads.emplace_back([&, run] {
                auto& mac = *macs[run];
                alerts[run] =
                    uninstall(startedFrom[run]->platformWith(mac.clock, mac.log, mac.http)).alerts;
            });
        }
    }
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        EXPECT_EQ(alerts[run], std::vector<Alert>{});
        for (const auto& bundle : bundles) {
            EXPECT_FALSE(std::filesystem::exists(macs[run]->onHost(bundle))) << bundle;
        }
    }
}

// During the prompt, the started bundle's place is taken in six ways. Each run must leave it, give
// the reason in its alert, keep any moved-aside copy intact, remove the rest and quit.
TEST(Uninstaller, ABundleWhosePlaceIsTakenDuringThePromptIsLeftAndTheRunSaysWhy) {
    const std::string started = alice + "/Apps/Veltrane.app";
    const struct {
        const char* name;
        std::string put; // shell commands, with $bundle the started bundle's host path
        std::string why;
    } cases[] = {
        {"its folder a link that leads nowhere",
         "mv \"${bundle%/*}\" \"${bundle%/*}-aside\" && ln -s \"${bundle%/*}-gone\" "
         "\"${bundle%/*}\"",
         "its folder could not be entered"},
        {"the bundle moved away", "mv \"$bundle\" \"$bundle-aside\"", "it is not there"},
        {"a file in the bundle's place", "mv \"$bundle\" \"$bundle-aside\" && : > \"$bundle\"",
         "it is not a Veltrane application"},
        {"its Contents a link to another Veltrane's",
         "cp -R \"$bundle\" \"$bundle-aside\" && rm -rf \"$bundle/Contents\" &&\n"
         "  ln -s \"$bundle-aside/Contents\" \"$bundle/Contents\"",
         "it is not a Veltrane application"},
        {"its Info.plist a link to /dev/zero", "ln -sfn /dev/zero \"$bundle/Contents/Info.plist\"",
         "it is not a Veltrane application"},
        // Nobody writes it: the read ends at its time limit.
        {"its Info.plist a FIFO",
         "rm \"$bundle/Contents/Info.plist\" && mkfifo \"$bundle/Contents/Info.plist\"",
         "it is not a Veltrane application"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        MacWithStandIns mac;
        copyBundle(mac, started);
        const auto bundle = mac.onHost(started);
        const auto swapped = mac.onHost("/swapped");
        mac.duringThePrompt("bundle='" + bundle.string() + "'\n" + row.put + " && touch '" +
                            swapped.string() + "'\n");
        platform::simulated::SimulatedMac fromApps(mac.root(), started, mac.userUid());

        const auto [alerts, quits, holds] = [&] {
            // Caps writes in case /dev/zero is read into a file.
            const FileSizeCap cap(64 << 20);
            return uninstall(fromApps.platformWith(mac.clock, mac.log, mac.http));
        }();

        ASSERT_TRUE(std::filesystem::exists(swapped)) << "the bundle's place was taken";
        expectLeft(alerts, started, row.why);
        // A copy moved aside must still hold its Info.plist, so root did not follow the swap into
        // it.
        for (const auto& aside : {started + "-aside", alice + "/Apps-aside/Veltrane.app"}) {
            if (std::filesystem::exists(mac.onHost(aside))) {
                EXPECT_TRUE(std::filesystem::exists(mac.onHost(aside + "/Contents/Info.plist")))
                    << aside;
            }
        }
        EXPECT_FALSE(std::filesystem::exists(mac.onHost("/Applications/Veltrane.app")))
            << "the rest is removed all the same";
        EXPECT_EQ(quits, 1);
    }
}

// Without the archive the run stops before creating a work folder, with one Critical alert naming
// the archive and one log line.
TEST(Uninstaller, AMissingArchiveIsToldAtOnceAndCreatesNothing) {
    MacWithStandIns mac;
    std::filesystem::remove(mac.onHost(testing::resources + "/VeltraneResource.zip"));
    EXPECT_EQ(uninstall(mac.platform()).alerts,
              (std::vector<Alert>{{AlertStyle::Critical, "Uninstaller Not Found",
                                   "\"VeltraneResource.zip\" could not be located in the app "
                                   "bundle's Resources folder."}}));
    EXPECT_TRUE(mac.logged("❌ VeltraneResource.zip not found in app bundle Resources"));
    EXPECT_TRUE(workFolders(mac).empty());
}

// Quitting during the administrator prompt must not wait for it: the run is a job of the
// process's one background, which the agent's end does not wait for. The click returns while the
// test holds the prompt (osascript), so a click that waited for it would not have returned yet.
TEST(Uninstaller, ARunIsAJobOfTheProcesssBackgroundAndTheClickReturnsAtOnce) {
    // The uninstaller is declared outside the inner block, so it stays alive while osascript is
    // held.
    MacWithStandIns mac;
    testing::ToolHost host;
    testing::FakePrompts prompts;
    const auto platform = mac.platform();
    const auto context = host.context(platform);
    Uninstaller uninstaller(context, prompts);
    {
        // osascript is held until this value goes; while it is held the loop is busy and no
        // success is logged, which shows the click returned without waiting.
        const testing::HeldStandIn osascript(mac.root(), "osascript");
        uninstaller.launchVeltraneUninstaller();
        EXPECT_TRUE(host.loop.busy()) << "the prompt is still up";
        EXPECT_FALSE(mac.logged("✅ Veltrane Uninstaller script completed successfully"));
    }
    // Once released, settling lets the run end and log its success.
    host.settle();
    EXPECT_TRUE(mac.logged("✅ Veltrane Uninstaller script completed successfully"));
}

} // namespace
} // namespace veltrane::tools
