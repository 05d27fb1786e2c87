/*
 * Tests runUpdateCheck with both the command-line and the agent wording. When Major Mode is on, it
 * runs the Major Mode engine first, then the minor engine unless the major one handled the run.
 * Check starts from UpToDateMac, switches Major Mode on for a given target, and records what the
 * check prints and how often it stops the spinner. Cases arrange a major run that enforces, one
 * that fails for lack of a date, or none, then compare log lines, which engines ran and the
 * printed summary.
 */
#include "engine/UpdateCheck.hpp"

#include "plist/DateConversion.hpp"
#include "testkit/FakeHttpClient.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/UpToDateMac.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace veltrane::engine {
namespace {

using namespace std::chrono;
using Lines = std::vector<std::string>;

using testing::UpToDateMac;

// The up-to-date Mac; Major Mode, when on, targets `target`.
struct Check : UpToDateMac {
    // A target turns Major Mode on in the first Major_Settings entry; with no target, the settings
    // stay as UpToDateMac made them.
    explicit Check(std::optional<std::int64_t> target) {
        if (target) {
            settings.Major_Settings.front().enableMajorMode = true;
            settings.Major_Settings.front().majorVersionToEnforce = *target;
        }
    }
    // The lambda counts spinner stops and output collects the printed summary; both are fields, so
    // a test can read them after the run.
    MinorRunEnd run(const UpdateCheckWording& wording) {
        return runUpdateCheck(
            mac.platform(), settings, wording, [this] { ++spinnerStops; }, output);
    }

    std::ostringstream output;
    int spinnerStops = 0;
};

// The Major Mode engine runs first when it is on, the minor engine after it unless it handled the
// run; the command line asks the Major Mode engine whatever major the Mac runs, the agent only
// below the target. Each caller says so in its own words.
TEST(UpdateCheck, TheMajorModeEngineComesFirstAndTheMinorOneUnlessItHandledTheRun) {
    // A release date a week past, a runtime plist naming Tahoe with updateVersion 26, and an
    // installer app on disk let a run targeting 26 enforce.
    const auto handles = [](Check& check) {
        check.settings.Major_Settings.front().enforceMajorReleaseDate =
            plist::dateAt(check.mac.clock.now() - days{7});
        testing::writeFile(check.mac.onHost(testing::mac_path::aliceRuntimePlist),
                           plist::writeXml(plist::Dictionary{{"majorReleaseName", "Tahoe"},
                                                             {"updateVersion", "26"}}));
        std::filesystem::create_directories(
            check.mac.onHost("/Applications/Install macOS Tahoe.app"));
    };
    // Without an enforcement date the major engine ends in a fatal error, as the log lines of
    // these cases show.
    const auto fails = [](Check& check) {
        check.settings.Major_Settings.front().enforceMajorReleaseDate.reset();
    };
    // From the cases, the Mac runs major 15: target 15 is already reached, 14 is below it, and 26
    // is above. The agent starts the major engine only below the target, so on 15 it logs a skip;
    // the command line starts it either way.
    const struct {
        const char* name;
        const UpdateCheckWording& wording;
        std::optional<std::int64_t> target;
        std::function<void(Check&)> arrange;
        Lines lines;
        bool majorRuns;
        bool minorRuns;
        std::string printed;
    } cases[] = {
        {"command line, Major Mode off",
         commandLineUpdateCheck,
         std::nullopt,
         {},
         {"ℹ️  CLI: Major mode disabled – running minor engine only."},
         false,
         true,
         "✅ Update check complete.\n"},
        {"command line, on the target major",
         commandLineUpdateCheck,
         15,
         {},
         {"🚀 CLI: Major mode enabled – running runOnce_Major",
          "ℹ️  CLI: Already on target major – running minor engine."},
         true,
         true,
         "✅ Update check complete (already on target major; minor check run).\n"},
        {"command line, above the target major",
         commandLineUpdateCheck,
         14,
         {},
         {"🚀 CLI: Major mode enabled – running runOnce_Major",
          "ℹ️  CLI: Device is newer than target major – running minor engine."},
         true,
         true,
         "✅ Update check complete (device newer than target; minor check run).\n"},
        {"command line, a Major Mode engine that fails",
         commandLineUpdateCheck,
         26,
         fails,
         {"⚠️  CLI: Major engine fatal error – falling back to minor engine."},
         true,
         true,
         "⚠️  Major engine error; minor check run as fallback.\n"},
        {"command line, a Major Mode engine that enforces",
         commandLineUpdateCheck,
         26,
         handles,
         {"✅ CLI: Major engine handled the upgrade enforcement."},
         true,
         false,
         "✅ Major update check complete.\n"},
        {"agent, Major Mode off",
         agentUpdateCheck,
         std::nullopt,
         {},
         {"ℹ️  Major mode disabled – skipping runOnce_Major"},
         false,
         true,
         ""},
        {"agent, on the target major",
         agentUpdateCheck,
         15,
         {},
         {"ℹ️  Device major (15) >= target (15) – skipping major engine, running minor "
          "engine"},
         false,
         true,
         ""},
        {"agent, a Major Mode engine that fails",
         agentUpdateCheck,
         26,
         fails,
         {"🚀 Major mode enabled – running runOnce_Major",
          "⚠️  runOnce_Major encountered a fatal error – falling back to minor engine"},
         true,
         true,
         ""},
        {"agent, a Major Mode engine that enforces",
         agentUpdateCheck,
         26,
         handles,
         {"🚀 Major mode enabled – running runOnce_Major",
          "✅ runOnce_Major enforced major upgrade – skipping minor engine"},
         true,
         false,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Check check(c.target);
        if (c.arrange) {
            c.arrange(check);
        }
        // Every outcome here, handled or fallback, ends the run finished.
        EXPECT_EQ(check.run(c.wording), MinorRunEnd::finished);
        for (const auto& line : c.lines) {
            EXPECT_TRUE(check.mac.logged(line)) << line;
        }
        // The minor engine's run shows as the up-to-date line, which is logged only when that
        // engine ran.
        EXPECT_EQ(check.mac.logged(UpToDateMac::upToDate), c.minorRuns);
        EXPECT_EQ(check.mac.logged("🚀 [Major] Starting runOnce_Major"), c.majorRuns);
        // The agent prints nothing; the command line prints one summary saying how the check went.
        EXPECT_EQ(check.output.str(), c.printed);
    }
}

// A check whose minor engine no service answered is no completed one, after a Major Mode run too:
// the caller hears so, and no completion line is printed.
TEST(UpdateCheck, AMinorEngineThatNoServiceAnsweredEndsTheCheckUnanswered) {
    // Every case reaches the minor engine, whose requests all fail to connect, so the run ends
    // serviceUnanswered even after a major run.
    const struct {
        const char* name;
        const UpdateCheckWording& wording;
        std::optional<std::int64_t> target;
    } cases[] = {
        {"command line, Major Mode off", commandLineUpdateCheck, std::nullopt},
        {"command line, on the target major", commandLineUpdateCheck, 15},
        {"command line, a Major Mode engine that fails", commandLineUpdateCheck, 26},
        {"agent, Major Mode off", agentUpdateCheck, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Check check(c.target);
        // With no date, a run targeting 26 makes the major engine fail, so the minor engine still
        // runs as its fallback.
        check.settings.Major_Settings.front().enforceMajorReleaseDate.reset();
        check.mac.http.answer("https://", testing::notConnected());
        EXPECT_EQ(check.run(c.wording), MinorRunEnd::serviceUnanswered);
        EXPECT_EQ(check.output.str(), "");
    }
}

TEST(MinorEngineFollows, EveryResultButHandled) {
    // Only handled stops the minor engine; every other result, the out-of-range value 7 included,
    // lets it run.
    EXPECT_FALSE(minorEngineFollows(MajorEngineResult::handled));
    for (const auto result :
         {MajorEngineResult::alreadyOnTargetMajor, MajorEngineResult::deviceNewerThanTarget,
          MajorEngineResult::fatalError, static_cast<MajorEngineResult>(7)}) {
        EXPECT_TRUE(minorEngineFollows(result));
    }
}

} // namespace
} // namespace veltrane::engine
