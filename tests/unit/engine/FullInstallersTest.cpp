#include "engine/FullInstallers.hpp"

#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/RuntimeState.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace veltrane::engine {
namespace {

using plist::Dictionary;
using testing::callByThisProcess;
using testing::InProcessMac;
using testing::MacWithStandIns;
using testing::StandInCall;
using Lines = std::vector<std::string>;

const std::string& notifier = testing::mac_path::notifier;

const std::string softwareupdate = "/usr/sbin/softwareupdate";
// Three entries in the tool's own layout, with one older major listed ahead of two entries of the
// same major.
const std::string listing =
    "Software Update Tool\n\nFinding available software\n"
    "Software Update found the following full installers:\n"
    "* Title: macOS Sonoma, Version: 14.7.6, Size: 13327514KiB, Build: 23H626, Deferred: NO\n"
    "* Title: macOS Sequoia, Version: 15.6, Size: 14946448KiB, Build: 24G84, Deferred: NO\n"
    "* Title: macOS Sequoia, Version: 15.5, Size: 14902004KiB, Build: 24F74, Deferred: NO\n";

// For a target of 15, the listing's Sonoma line is passed over and 15.6 is taken as the first
// Sequoia entry, not 15.5.
TEST(ResolveFullInstaller, TakesTheFirstUsableEntryOfTheTargetMajor) {
    const struct {
        const char* name;
        std::int64_t target;
        std::string listing;
        std::optional<InstallerEntry> entry;
    } cases[] = {
        {"one entry", 15, "* Title: macOS Sequoia, Version: 15.6, Deferred: NO",
         InstallerEntry{"Sequoia", "15.6"}},
        {"the first of the major wins, another major passed over", 15, listing,
         InstallerEntry{"Sequoia", "15.6"}},
        {"an older major of the same listing", 14, listing, InstallerEntry{"Sonoma", "14.7.6"}},
        {"no entry of the major", 26, listing, std::nullopt},
        {"a deferred entry is skipped, in any case", 15,
         "* Title: macOS Sequoia, Version: 15.6, Deferred: yes\n"
         "* Title: macOS Sequoia, Version: 15.5, Deferred: NO",
         InstallerEntry{"Sequoia", "15.5"}},
        {"the only entry deferred", 15, "* Title: macOS Sequoia, Version: 15.6, Deferred: YES",
         std::nullopt},
        {"a title without the prefix", 15, "* Title: Sequoia, Version: 15.6",
         InstallerEntry{"Sequoia", "15.6"}},
        {"only the prefix goes", 15, "* Title: macOS Sequoia Beta, Version: 15.6",
         InstallerEntry{"Sequoia Beta", "15.6"}},
        {"a version without a dot", 15, "* Title: macOS Sequoia, Version: 15",
         InstallerEntry{"Sequoia", "15"}},
        {"a version that is no number", 15, "* Title: macOS Sequoia, Version: x15.1", std::nullopt},
        {"a signed major", 15, "* Title: macOS Sequoia, Version: +15.1",
         InstallerEntry{"Sequoia", "+15.1"}},
        {"a line without the star is no entry", 15, "Title: macOS Sequoia, Version: 15.6",
         std::nullopt},
        {"blanks and tabs around the line and its parts", 15,
         " \t* Title:  macOS Sequoia \t, Version: \t15.6 , Size: 1KiB \t",
         InstallerEntry{"Sequoia", "15.6"}},
        {"the version marker before the title marker", 15,
         "* Build: 24G84, Version: 15.6, Title: macOS Sequoia", std::nullopt},
        {"the markers are case-sensitive", 15, "* title: macOS Sequoia, version: 15.6",
         std::nullopt},
        {"an empty version", 15, "* Title: macOS Sequoia, Version: , Size: 1KiB", std::nullopt},
        {"an empty title names no installer", 15,
         "* Title: , Version: 15.6\n* Title: macOS Sequoia, Version: 15.5",
         InstallerEntry{"Sequoia", "15.5"}},
        {"an error text instead of entries", 15,
         "Software Update Tool\n\nInstall failed with error: Update not found", std::nullopt},
        {"an empty listing", 15, "", std::nullopt},
    };
    for (const auto& [name, target, text, entry] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(resolveFullInstaller(target, text), entry);
    }
}

// The recorded name counts only when updateVersion is the bare major as text, here "15", and the
// name is not empty. A minor version, "none", a number or an unreadable file all give none, and
// the check logs nothing.
TEST(CachedMajorReleaseName, IsTheRecordedNameWhileItsVersionIsTheTargetMajor) {
    const struct {
        const char* name;
        std::optional<std::string> file; // none: no runtime file
        std::optional<std::string> releaseName;
    } cases[] = {
        {"no runtime file", std::nullopt, std::nullopt},
        {"an unreadable file", "not a property list", std::nullopt},
        {"recorded for the target",
         plist::writeXml(Dictionary{{"majorReleaseName", "Sequoia"}, {"updateVersion", "15"}}),
         "Sequoia"},
        {"recorded for a minor version",
         plist::writeXml(Dictionary{{"majorReleaseName", "Sequoia"}, {"updateVersion", "15.6"}}),
         std::nullopt},
        {"recorded in an enrollment period",
         plist::writeXml(Dictionary{{"majorReleaseName", "Sequoia"}, {"updateVersion", "none"}}),
         std::nullopt},
        {"a version that is no text",
         plist::writeXml(Dictionary{{"majorReleaseName", "Sequoia"}, {"updateVersion", 15}}),
         std::nullopt},
        {"an empty name",
         plist::writeXml(Dictionary{{"majorReleaseName", ""}, {"updateVersion", "15"}}),
         std::nullopt},
    };
    for (const auto& [name, file, releaseName] : cases) {
        SCOPED_TRACE(name);
        InProcessMac mac;
        const auto platform = mac.platform();
        if (file) {
            // The file is placed where the store would look for alice's state.
            testing::writeFile(
                mac.onHost(settings::RuntimeStateStore(platform).runtimePlistPath("alice")), *file);
        }
        EXPECT_EQ(cachedMajorReleaseName(platform, "alice", 15), releaseName);
        EXPECT_TRUE(mac.log.entries().empty());
    }
}

// The standard output is returned whatever the exit status, and standard error is left out. Output
// that is not valid UTF-8 comes back empty rather than partial.
TEST(RunProcessCapturingOutput, IsTheStandardOutputAsText) {
    const struct {
        const char* name;
        std::string standardOutput;
        int status;
        std::string result;
    } cases[] = {
        {"a listing", listing, 0, listing},
        {"a failing tool's output still counts", "partial\n", 1, "partial\n"},
        {"output that is no UTF-8 is none", "* Title: macOS Sequoia\xFF", 0, ""},
    };
    for (const auto& [name, standardOutput, status, result] : cases) {
        SCOPED_TRACE(name);
        MacWithStandIns mac;
        mac.answer("softwareupdate", "--list-full-installers", standardOutput, "an error\n",
                   status);
        EXPECT_EQ(runProcessCapturingOutput(mac.platform(), softwareupdate,
                                            {"--list-full-installers"}, testing::patience)
                      .text,
                  result);
        // One call each, made by this process with exactly the given arguments.
        EXPECT_EQ(mac.calls(),
                  std::vector{callByThisProcess(softwareupdate, {"--list-full-installers"})});
        EXPECT_TRUE(mac.log.entries().empty());
    }
}

TEST(RunProcessForExitStatus, IsHowTheProgramEnded) {
    for (const int status : {0, 13}) {
        SCOPED_TRACE(status);
        MacWithStandIns mac;
        mac.answer("softwareupdate", "--fetch-full-installer", "fetching\n", "", status);
        EXPECT_EQ(runProcessForExitStatus(mac.platform(), softwareupdate,
                                          {"--fetch-full-installer"}, testing::patience),
                  status);
        EXPECT_EQ(mac.calls(),
                  std::vector{callByThisProcess(softwareupdate, {"--fetch-full-installer"})});
        EXPECT_TRUE(mac.log.entries().empty());
    }
}

// A program that cannot start gives empty text, an exit status of 1, and no log line.
TEST(ProcessRunners, AProgramThatCannotStartIsAFailedRunWithoutOutput) {
    MacWithStandIns mac;
    std::filesystem::remove(mac.onHost(softwareupdate));
    const auto platform = mac.platform();
    EXPECT_EQ(runProcessCapturingOutput(platform, softwareupdate, {"--list-full-installers"},
                                        testing::patience)
                  .text,
              "");
    EXPECT_EQ(runProcessForExitStatus(platform, softwareupdate, {"--fetch-full-installer"},
                                      testing::patience),
              1);
    EXPECT_TRUE(mac.log.entries().empty());
}

TEST(DownloadMajorInstaller, FetchesTheVersionAndRecordsAFailure) {
    // The notice is expected to carry the installer app's own icon, even though a branded icon is
    // configured further down.
    const Lines notice{"-type",
                       "alert",
                       "-title",
                       "Downloading macOS Sequoia...",
                       "-subtitle",
                       "After downloading, your Mac will begin installing macOS Sequoia",
                       "-notification_image",
                       "/Applications/Install macOS Sequoia.app/Contents/Resources/"
                       "ProductPageIcon.icns"};
    const Lines fetch{"--fetch-full-installer", "--full-installer-version", "15.6"};
    const Lines before{"✅ [Major] Found installer version: 15.6 for Sequoia",
                       "⬇️  [Major] Fetching installer version 15.6…"};
    // A failure logs the exit code and writes it to the runtime plist under
    // majorInstallerDownloadError.
    const auto failedWith = [&](const std::string& code) {
        auto lines = before;
        lines.push_back("❌ [Major] Download failed (exit code " + code + ")");
        lines.push_back("📋 [Major] Wrote majorInstallerDownloadError " + code +
                        " to runtime plist");
        return lines;
    };
    auto succeeded = before;
    succeeded.push_back("✅ [Major] Download successful: macOS Sequoia 15.6");

    const struct {
        const char* name;
        std::optional<int> status; // none: softwareupdate cannot be started
        bool disableNotifications;
        std::optional<Dictionary> stateBefore;
        std::optional<Dictionary> stateAfter;
        Lines log;
    } cases[] = {
        {"a download puts the installer in place", 0, false, std::nullopt, std::nullopt, succeeded},
        {"a failure records its status beside the other keys", 13, false,
         Dictionary{{"LastRun", "x"}},
         Dictionary{{"LastRun", "x"}, {"majorInstallerDownloadError", 13}}, failedWith("13")},
        {"a later success keeps the last failure", 0, false,
         Dictionary{{"majorInstallerDownloadError", 13}},
         Dictionary{{"majorInstallerDownloadError", 13}}, succeeded},
        {"notifications off: no notice", 0, true, std::nullopt, std::nullopt, succeeded},
        {"softwareupdate that cannot start fails with 1", std::nullopt, false, std::nullopt,
         Dictionary{{"majorInstallerDownloadError", 1}}, failedWith("1")},
    };
    for (const auto& [name, status, disableNotifications, stateBefore, stateAfter, log] : cases) {
        SCOPED_TRACE(name);
        MacWithStandIns mac;
        const auto platform = mac.platform();
        const auto runtimeFile =
            mac.onHost(settings::RuntimeStateStore(platform).runtimePlistPath("alice"));
        if (stateBefore) {
            testing::writeFile(runtimeFile, plist::writeXml(plist::Value(*stateBefore)));
        }
        const auto installer = installerAppPath("Sequoia");
        if (status) {
            mac.answer("softwareupdate", "--fetch-full-installer", "", "", *status,
                       *status == 0 ? Lines{installer} : Lines{});
        } else {
            std::filesystem::remove(mac.onHost(softwareupdate));
        }
        auto settings = settings::defaultSettings(plist::Date{0});
        settings.Main_Settings.front().disableNotifications = disableNotifications;
        // A real file is written for the branded icon, so the notice's choice of the installer
        // icon cannot come from that icon being absent.
        const std::string brandedIcon = "/Library/Company/Icon.png";
        testing::writeFile(mac.onHost(brandedIcon), "png");
        settings.Branding_Settings.front().customNotificationIconLocation = brandedIcon;

        downloadMajorInstaller(platform, settings, "Sequoia", "15.6", "alice");

        EXPECT_EQ(mac.log.entries(), log);
        // When the run writes nothing and no state existed before, the store reads back none.
        EXPECT_EQ(settings::RuntimeStateStore(platform).readIfPresent("alice"), stateAfter);
        EXPECT_EQ(std::filesystem::exists(mac.onHost(installer)), status == 0);
        std::vector<StandInCall> expected;
        if (!disableNotifications) {
            expected.push_back(callByThisProcess(notifier, notice));
        }
        // No fetch call is expected when softwareupdate could not be started.
        if (status) {
            expected.push_back(callByThisProcess(softwareupdate, fetch));
        }
        // The notice is not waited for, so it may be recorded after the fetch.
        auto calls = mac.callsOnceThereAre(expected.size());
        // Sorting by tool makes the comparison independent of which call was recorded first.
        std::ranges::sort(calls, {}, &StandInCall::tool);
        EXPECT_EQ(calls, expected);
    }
}

} // namespace
} // namespace veltrane::engine
