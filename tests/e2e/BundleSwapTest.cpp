#include "e2e/HostileRuns.hpp"
#include "testkit/MacUnderTest.hpp"
#include "testkit/ServiceUnderTest.hpp"
#include "testkit/StandInAnswers.hpp"
#include "testkit/StandInCalls.hpp"
#include "testkit/UpdateInfoReplies.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

// Root's check while an administrator swaps the bundle: /Applications is every administrator's
// to rename in, so the bundle started can be renamed aside and another put at its path while the
// check waits for a tool. Root must go on with the bundle it was started from.
namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;
using hostile::releasedDaysAgo;

const std::string bundle = "/Applications/Veltrane.app";
const std::string genuine = "/Applications/Veltrane genuine.app";
const std::string planted = "/Applications/Veltrane planted.app";
const std::string nudge = "/Contents/Resources/Nudge.app/Contents/MacOS/Nudge";
const std::string notifier =
    "/Contents/Resources/Veltrane Notifier.app/Contents/MacOS/Veltrane Notifier";
// Where the planted bundle's programs say that they ran.
const std::string plantedRan = "/private/tmp/planted-ran";

void writeExecutable(const fs::path& file, const std::string& text) {
    writeFile(file, text);
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

// A copy of the bundle that the user made, whose Nudge and notifier only say that they ran.
void plantUsersBundle(const MacUnderTest& mac) {
    fs::copy(mac.onHost(bundle), mac.onHost(planted), fs::copy_options::recursive);
    for (const auto& program : {nudge, notifier}) {
        writeExecutable(mac.onHost(planted + program),
                        "#!/bin/sh\necho \"$0\" >> '" + mac.onHost(plantedRan).string() + "'\n");
    }
    for (const auto& entry : fs::recursive_directory_iterator(mac.onHost(planted))) {
        ASSERT_EQ(::lchown(entry.path().c_str(), mac.userUid(), mac.userUid()), 0);
    }
    ASSERT_EQ(::chown(mac.onHost(planted).c_str(), mac.userUid(), mac.userUid()), 0);
}

// The stand-in `tool`, at its call whose first argument is `key`, swaps the bundles, then
// answers with `then` (bash, given the stand-in's arguments).
void swapDuring(const MacUnderTest& mac, const std::string& tool, const std::string& key,
                const std::string& then) {
    const auto answers = standInAnswers(mac.root(), tool);
    for (const auto* stream : {".stdout", ".stderr"}) {
        fs::remove(answers / (key + stream));
    }
    std::string act = "#!/bin/bash\nroot=$1; shift\n";
    act += "if [ \"$1\" = '" + key + "' ] && [ -d \"$root" + planted + "\" ]; then\n";
    act += "  mv \"$root" + bundle + "\" \"$root" + genuine + "\"\n";
    act += "  mv \"$root" + planted + "\" \"$root" + bundle + "\"\nfi\n";
    writeStandInAct(mac.root(), tool, act + then + "\n");
}

const std::string listing = "* Label: macOS Sequoia 15.2-24C101\n\tTitle: macOS Sequoia 15.2, "
                            "Version: 15.2, Size: 3400000KiB, Recommended: YES\n";
const std::string noSeed = "Currently enrolled in: (null)\n\nBuild is seed: NO\n";

// A stand-in's answer, printed by its act.
std::string printing(const std::string& text) {
    return "printf '%s' '" + text + "'";
}

// launchctl asuser runs the program it is given, as on a Mac: a Mac path is under the root.
// (bash's exec would take a relative path as relative to $PWD's text rather than to the folder
// it is in.)
const std::string runTheProgram =
    "program=$3; shift 3; [[ $program == /* ]] && program=$root$program; \"$program\" \"$@\"";

TEST(BundleSwap, RootStartsOnlyTheProgramsOfTheBundleItWasStartedFrom) {
    if (!canRunAsRoot()) {
        GTEST_SKIP() << "root's check needs tests that run as root";
    }
    const struct {
        const char* name;
        int releasedDaysAgo; // the deadline is 5 days after the release
        bool gracePeriod;
        std::string tool;
        std::string key;
        std::string answer;
        std::string program; // what the check starts of the bundle after the swap
    } rows[] = {
        {"past due, swapped during the beta check", 8, false, "seedutil", "current",
         printing(noSeed), nudge},
        {"past due, swapped during the listing", 8, false, "softwareupdate", "--list",
         printing(listing), nudge},
        {"a reminder, swapped during the beta check", 0, false, "seedutil", "current",
         printing(noSeed), notifier},
        {"the grace period's notice, swapped in launchctl asuser", 0, true, "launchctl", "asuser",
         runTheProgram, notifier},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const MacUnderTest mac{{"--system-version", "15.1"}};
        const ServiceUnderTest service{mac.root()};
        hostile::deploy(mac, [&](settings::AppSettings& settings) {
            settings.Main_Settings.front().enableEnrollmentGracePeriod = row.gracePeriod;
            settings.Main_Settings.front().enrollmentGracePeriodDays = 3;
        });
        service.reply("primary", updateInfoReply("15.2", releasedDaysAgo(row.releasedDaysAgo)));
        // softwareupdate offers the release.
        const auto answers = standInAnswers(mac.root(), "softwareupdate");
        fs::remove(answers / "--list.stderr");
        writeFile(answers / "--list.stdout", listing);
        plantUsersBundle(mac);
        swapDuring(mac, row.tool, row.key, row.answer);

        const auto run = mac.run({"--check-for-updates"}, RunAs::Root);
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        // The program may be started without waiting for it.
        EXPECT_TRUE(standInCalled(mac, [&](const StandInCall& call) {
            return call.tool == genuine + row.program && call.uid == 0;
        })) << "the genuine program ran";
        EXPECT_TRUE(fs::exists(mac.onHost(genuine))) << "the bundle was swapped";
        EXPECT_FALSE(fs::exists(mac.onHost(plantedRan))) << readText(mac.onHost(plantedRan));
    }
}

} // namespace
} // namespace veltrane::testing
