/*
 * Tests `RunScheduler`: its four starters, the daily-run rule, and the hold-backs read from the
 * runtime state plist (a suppression date and a skipped version). It also covers the rule that
 * only one check runs at a time with at most one pending after it, the hold that defers requests,
 * and the agent's end. The `Agent` fixture keeps background jobs instead of running them, so each
 * test decides when a run ends with `finishRun`, which also runs what the job posted back. Each
 * test inspects the log, the hook calls, the number of kept jobs and the state file. Each agent
 * starts with default settings, whose run time anchors at 10:00 below, at 10:30 UTC.
 */
#include "agent/RunScheduler.hpp"

#include "plist/DateConversion.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/FailingLog.hpp"
#include "testkit/InProcessMac.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/WaitUntil.hpp"
#include "unit/agent/AgentFiles.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace veltrane::agent {
namespace {

using namespace std::chrono;
using plist::Dictionary;
using Lines = std::vector<std::string>;

// The state file where the scheduler keeps `LastScheduledRun`, the suppression date and the
// version keys.
const std::string& runtimePlist = testing::mac_path::aliceRuntimePlist;

// A UTC time on 2026-07-02. Hours may pass 24, so 24h + 10h is 10:00 on July 3.
system_clock::time_point onJuly2At(hours hour, minutes minute = 0min, seconds second = 0s) {
    return sys_days{year{2026} / 7 / 2} + hour + minute + second;
}

// An agent running as alice whose hooks record what the scheduler asks of them; the background
// jobs are kept, not run.
struct Agent {
    Agent() {
        writeSettings({});
        // Every agent starts at 10:30 UTC, after the default run time of the day.
        mac.clock.set(onJuly2At(10h, 30min));
    }

    // Writes default settings with the given change applied, replacing the whole file.
    void writeSettings(const std::function<void(settings::AppSettings&)>& change) {
        testing::writeDefaultSettings(mac.onHost(testing::agent_files::settingsPlist), change);
    }
    void dailyRunTime(std::optional<std::string> time) {
        writeSettings(
            [&](settings::AppSettings& s) { s.Main_Settings.front().dailyRunTime = time; });
    }
    // Replaces the whole state file, so a test starts from exactly these keys.
    void seed(const Dictionary& state) const {
        testing::writeFile(mac.onHost(runtimePlist), plist::writeXml(plist::Value(state)));
    }
    // No file gives nullopt, which lets tests assert that a starter wrote no state at all.
    std::optional<Dictionary> state() const {
        const auto file = mac.onHost(runtimePlist);
        if (!std::filesystem::exists(file)) {
            return std::nullopt;
        }
        const auto parsed = plist::parse(testing::readText(file));
        return *parsed->as<Dictionary>();
    }
    std::optional<std::string> lastScheduledRun() const {
        const auto current = state();
        return current ? plist::valueOf<std::string>(*current, "LastScheduledRun") : std::nullopt;
    }
    // Points `/etc/localtime` in the fake root at a zone; without it the run time is read as UTC.
    void inZone(const std::string& zone) const {
        std::filesystem::create_directories(mac.onHost("/etc"));
        std::filesystem::create_symlink("/usr/share/zoneinfo/" + zone,
                                        mac.onHost("/etc/localtime"));
    }
    bool logged(std::string_view line) const {
        const auto entries = mac.log.entries();
        return std::ranges::find(entries, line) != entries.end();
    }
    // Counts kept jobs not yet finished, so it is 1 while one run is under way and 0 after
    // `finishRun`.
    std::size_t runsStarted() const { return jobs.size(); }

    // The background and the main loop of the agent, keeping the jobs and what they post back.
    struct KeptWork final : BackgroundRunner, AgentLoop {
        // Holds the owning agent so jobs, posted work and calls land in its vectors.
        explicit KeptWork(Agent& owner) : agent(owner) {}
        void run(std::function<void()> job) override {
            agent.calls.emplace_back("runInBackground");
            // Kept, not run; the run stays under way until a test calls `finishRun`.
            agent.jobs.push_back(std::move(job));
        }
        // The scheduler sees a run under way as long as any job is kept.
        bool busy() const override { return !agent.jobs.empty(); }
        // Posted work waits here; `finishRun` runs it right after the job, as the main loop would.
        void post(std::function<void()> work) override { agent.posted.push_back(std::move(work)); }
        std::unique_ptr<Timer> startTimer(milliseconds, bool, std::function<void()>) override {
            ADD_FAILURE() << "the scheduler starts no timers";
            return nullptr;
        }
        Agent& agent;
    };
    // The start hook calls `then` at once; `kept` serves as both background and loop, and failures
    // are logged to the Mac's log.
    RunHooks hooks() {
        return {[this](std::function<void()> then) {
                    calls.emplace_back("startSpinner");
                    then();
                },
                [this] { calls.emplace_back("stopSpinner"); }, OffMainThread{kept, kept, mac.log}};
    }
    // Runs the oldest kept job to its end (the notifier is missing, so the engine stops at
    // once), then what it handed back to the main thread.
    void finishRun() {
        // Jobs run in the order they were kept.
        auto job = std::move(jobs.front());
        jobs.erase(jobs.begin());
        job();
        // The posted list is moved out before the loop, so work posted while it runs (for example
        // a pending check starting) goes into a fresh list instead of the one being iterated.
        for (auto work = std::move(posted); auto& each : work) {
            each();
        }
    }

    testing::InProcessMac mac;
    platform::Platform platform = mac.platform();
    std::ostringstream output;
    Lines calls;
    std::vector<std::function<void()>> jobs;
    std::vector<std::function<void()>> posted;
    KeptWork kept{*this};
    // Declared last, so `platform`, `output` and `kept` exist when `hooks()` and the scheduler's
    // constructor use them.
    RunScheduler scheduler{platform, hooks(), output};
};

// With run time 10:00 and no zone, a run on July 1 at 10:00 and now 10:00:30 on July 2 is 24 hours
// old, so the fallback runs and anchors at today's 10:00. In Berlin, 10:00 is 08:00 UTC in July. A
// last run at 22:30 UTC on July 1 is already July 2 there, so there is no run.
TEST(DailyRunRule, RunsOnceADayFromTheRunTimeOn) {
    const struct {
        const char* name;
        std::optional<std::string> runTime;
        const char* zone; // none: the Mac names none, so UTC
        system_clock::time_point now;
        std::optional<std::string> lastScheduledRun;
        std::optional<std::string> reason; // none: no run
        // `LastScheduledRun` after the call; none means the key is absent.
        std::optional<std::string> anchoredAt;
    } cases[] = {
        {"24 hours after yesterday's run", "10:00", nullptr, onJuly2At(10h, 0min, 30s),
         "2026-07-01T10:00:00Z", "⏰ 24h fallback triggered", "2026-07-02T10:00:00Z"},
        {"a manual run late yesterday", "10:00", nullptr, onJuly2At(10h, 1min),
         "2026-07-01T23:00:00Z", "🚀 Running daily scheduled task", "2026-07-02T10:00:00Z"},
        {"a manual run earlier today", "10:00", nullptr, onJuly2At(10h, 1min),
         "2026-07-02T09:00:00Z", std::nullopt, "2026-07-02T09:00:00Z"},
        {"before the run time, however old the last run", "10:00", nullptr,
         onJuly2At(9h, 59min, 59s), "2026-06-01T10:00:00Z", std::nullopt, "2026-06-01T10:00:00Z"},
        {"never run, at the run time itself", "10:00", nullptr, onJuly2At(10h), std::nullopt,
         "🚀 Running daily scheduled task", "2026-07-02T10:00:00Z"},
        {"a text that is no date counts as absent", "10:00", nullptr, onJuly2At(10h, 5min),
         "yesterday", "🚀 Running daily scheduled task", "2026-07-02T10:00:00Z"},
        {"a future anchor on another day", "10:00", nullptr, onJuly2At(10h, 5min),
         "2026-07-05T10:00:00Z", "🚀 Running daily scheduled task", "2026-07-02T10:00:00Z"},
        {"a single-digit hour", "9:05", nullptr, onJuly2At(9h, 5min), std::nullopt,
         "🚀 Running daily scheduled task", "2026-07-02T09:05:00Z"},
        {"an hour beyond the day", "25:00", nullptr, onJuly2At(23h), std::nullopt, std::nullopt,
         std::nullopt},
        {"an hour alone", "9", nullptr, onJuly2At(23h), std::nullopt, std::nullopt, std::nullopt},
        {"no run time", std::nullopt, nullptr, onJuly2At(23h), std::nullopt, std::nullopt,
         std::nullopt},
        {"the run time in the Mac's zone", "10:00", "Europe/Berlin", onJuly2At(8h, 0min, 30s),
         "2026-07-01T08:00:00Z", "⏰ 24h fallback triggered", "2026-07-02T08:00:00Z"},
        {"before the run time in the Mac's zone, after it in UTC", "10:00", "America/New_York",
         onJuly2At(13h, 59min), std::nullopt, std::nullopt, std::nullopt},
        {"the same day in the Mac's zone, another in UTC", "10:00", "Europe/Berlin",
         onJuly2At(8h, 30min), "2026-07-01T22:30:00Z", std::nullopt, "2026-07-01T22:30:00Z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Agent agent;
        agent.dailyRunTime(c.runTime);
        if (c.zone) {
            agent.inZone(c.zone);
        }
        agent.mac.clock.set(c.now);
        if (c.lastScheduledRun) {
            agent.seed({{"LastScheduledRun", *c.lastScheduledRun}});
        }
        // False: this call is not the one made when the agent loads.
        agent.scheduler.runScheduledIfDue(false);
        // A started run leaves exactly one kept job.
        EXPECT_EQ(agent.runsStarted(), c.reason ? 1U : 0U);
        if (c.reason) {
            EXPECT_TRUE(agent.logged(*c.reason));
        }
        // Checked also when nothing ran: the anchor stays as seeded or stays absent.
        EXPECT_EQ(agent.lastScheduledRun(), c.anchoredAt);
    }
}

// A scheduled run starting at 09:07:12 anchors at the run time, 09:05. A manual `runNow` at 09:00
// anchors at 09:00, which counts as today's run.
TEST(DailyRunRule, AScheduledRunAnchorsAtTheRunTimeAndAManualOneAtNow) {
    Agent agent;
    agent.dailyRunTime("9:05");
    agent.mac.clock.set(onJuly2At(9h, 7min, 12s));
    agent.scheduler.runScheduledIfDue(false);
    EXPECT_EQ(agent.mac.log.entries().back(),
              "📅 Updated LastScheduledRun in plist: 2026-07-02T09:05:00Z");
    EXPECT_TRUE(agent.logged("📅 Scheduled anchor: setting LastScheduledRun to today @ 9:05"));
    // The calls stop at `runInBackground` because the job is kept, not run.
    EXPECT_EQ(agent.calls, (Lines{"startSpinner", "runInBackground"}));

    Agent manual;
    manual.mac.clock.set(onJuly2At(9h));
    manual.scheduler.runNow();
    EXPECT_EQ(manual.mac.log.entries().back(),
              "📅 Updated LastScheduledRun in plist: 2026-07-02T09:00:00Z");
    // Dropping the kept job makes `busy()` false, so the later check is judged by the anchor and
    // not turned away as concurrent.
    manual.jobs.clear();
    manual.mac.clock.set(onJuly2At(10h, 1min));
    // At 10:01 the 09:00 anchor from the manual run is already today, so no scheduled run starts.
    manual.scheduler.runScheduledIfDue(false);
    EXPECT_EQ(manual.runsStarted(), 0U);
}

TEST(DailyRunRule, ARunAtTheLoadHoldsBackTheLaunchRunOnly) {
    Agent agent;
    // At 10:30, past the 10:00 run time with no anchor, this load-time call starts a run; the
    // launch run that follows is then skipped.
    agent.scheduler.runScheduledIfDue(true);
    agent.scheduler.launchRunOnce();
    EXPECT_EQ(agent.mac.log.entries().back(),
              "⏭️  Skipping launch runOnce — scheduled run already fired on this launch");
    EXPECT_EQ(agent.runsStarted(), 1U);

    Agent timer;
    // Fired by a later tick instead, the scheduled run does not make the launch run log its skip.
    timer.scheduler.runScheduledIfDue(false);
    timer.scheduler.launchRunOnce();
    EXPECT_FALSE(timer.logged(
        "⏭️  Skipping launch runOnce — scheduled run already fired on this launch"));
}

TEST(FirstLaunch, AnchorsTheScheduleAtTheLoadedRunTime) {
    Agent agent;
    EXPECT_EQ(agent.scheduler.state().readLastScheduledRun(), std::nullopt);
    // With no settings loaded yet, the anchor written is the current time, 10:30.
    EXPECT_TRUE(agent.scheduler.writeLastScheduledRun(true));
    EXPECT_EQ(agent.lastScheduledRun(), "2026-07-02T10:30:00Z"); // nothing loaded yet: now

    // Once the default settings are loaded, the anchor is the loaded run time of the day, 10:00.
    agent.scheduler.setLoadedSettings(*settings::AppSettingsLoader(agent.platform).load());
    EXPECT_TRUE(agent.scheduler.writeLastScheduledRun(true));
    EXPECT_EQ(agent.lastScheduledRun(), "2026-07-02T10:00:00Z");
    EXPECT_EQ(agent.scheduler.state().readLastScheduledRun(),
              Moment(sys_days{year{2026} / 7 / 2} + 10h));
    // Anchored at today's 10:00, the 10:30 tick finds the day's run done.
    agent.scheduler.runScheduledIfDue(false);
    EXPECT_EQ(agent.runsStarted(), 0U);
}

// The starters as the agent calls them, with the lines of their hold-backs.
struct Starter {
    const char* name;
    std::function<void(RunScheduler&)> start;
    std::optional<std::string> suppressedLine; // none: the suppression's own line
    // The log line's start when a matching skipped version holds the starter back.
    std::optional<std::string> skipPrefix;     // none: not held back at all
    // The last log line when the settings file does not load.
    std::string loadFailure;
};
// The three automatic starters, each with its own log lines.
const Starter starters[] = {
    {"the daily rule", [](RunScheduler& s) { s.runScheduledIfDue(false); },
     "⏸️  Skipping scheduled run — scheduled runs are suppressed",
     "⏭️  Skipping scheduled run — updateVersion '",
     "❌ Settings plist not found; aborting scheduled run."},
    {"the launch run", [](RunScheduler& s) { s.launchRunOnce(); },
     "⏸️  Skipping launch runOnce — scheduled runs are suppressed",
     "⏭️  Skipping launch runOnce — updateVersion '",
     "❌ Failed to load settings for launch runOnce"},
    {"the post-save run", [](RunScheduler& s) { s.handleRunOnceAfterSettingsSave(); }, std::nullopt,
     "⏭️  runOnce skipped — updateVersion '",
     "❌ Failed to load settings for post-save runOnce"},
};
// The menu's check has no suppression or skip hold-back, only the load failure line.
const Starter menuCheck = {"the menu's check", [](RunScheduler& s) { s.runNow(); }, std::nullopt,
                           std::nullopt, "❌ Settings plist not found; aborting run."};

TEST(HoldBacks, ASuppressionAheadHoldsBackTheAutomaticRunsNotTheMenusCheck) {
    // 10:00 on July 3, a day after the agent's clock.
    const auto until = plist::dateAt(onJuly2At(24h + 10h));
    for (const auto& starter : starters) {
        SCOPED_TRACE(starter.name);
        Agent agent;
        agent.seed({{"scheduledRunsDisabledUntil", until}});
        starter.start(agent.scheduler);
        EXPECT_EQ(agent.runsStarted(), 0U);
        auto expected = Lines{"⏸️  Scheduled runs suppressed until July 3, 2026"};
        if (starter.suppressedLine) {
            expected.push_back(*starter.suppressedLine);
        }
        const auto entries = agent.mac.log.entries();
        // Compares only as many trailing log lines as expected.
        EXPECT_EQ(Lines(entries.end() - static_cast<long>(expected.size()), entries.end()),
                  expected);
        // A held-back starter writes no anchor and leaves the suppression key.
        EXPECT_EQ(agent.state(), (Dictionary{{"scheduledRunsDisabledUntil", until}}));
    }
    Agent agent;
    agent.seed({{"scheduledRunsDisabledUntil", until}});
    menuCheck.start(agent.scheduler);
    // The menu's check runs despite the suppression.
    EXPECT_EQ(agent.runsStarted(), 1U);
}

TEST(HoldBacks, ASuppressionThatHasComeIsRemovedAndTheRunGoesOn) {
    // Both the current instant and an earlier hour of the day count as passed.
    for (const auto& moment : {onJuly2At(10h, 30min), onJuly2At(1h)}) {
        for (const auto& starter : starters) {
            SCOPED_TRACE(starter.name);
            Agent agent;
            agent.seed(
                {{"scheduledRunsDisabledUntil", plist::dateAt(moment)}, {"updateVersion", "15.2"}});
            starter.start(agent.scheduler);
            EXPECT_EQ(agent.runsStarted(), 1U);
            EXPECT_TRUE(agent.logged(
                "✅ scheduledRunsDisabledUntil has passed — removing key and resuming runs"));
            auto state = *agent.state();
            // Removed before comparing, since only the daily rule writes an anchor; the
            // suppression key itself must be gone.
            state.erase("LastScheduledRun");
            EXPECT_EQ(state, (Dictionary{{"updateVersion", "15.2"}}));
        }
    }
}

// The skip matches when the versions are equal as numbers with missing parts taken as zero, so
// "14.1" matches "14.1.0" and "15" matches "15.0.0", and "14..1" matches "14.1". Equal words
// ("none", "beta", "enrollment", empty) never match.
TEST(HoldBacks, ASkippedVersionMatchingTheTargetHoldsBackTheAutomaticRuns) {
    const struct {
        const char* skip;
        const char* updateVersion;
        bool matches;
    } cases[] = {
        {"14.1", "14.1.0", true},
        {"15", "15.0.0", true},
        {"14..1", "14.1", true},
        {"14.1", "14.1.1", false},
        {"none", "none", false},
        {"beta", "beta", false},
        {"enrollment", "enrollment", false},
        {"", "", false},
    };
    for (const auto& [skip, updateVersion, matches] : cases) {
        for (const auto& starter : starters) {
            SCOPED_TRACE(std::string(starter.name) + ", skip '" + skip + "', target '" +
                         updateVersion + "'");
            Agent agent;
            agent.seed({{"skipmacOSVersion", skip}, {"updateVersion", updateVersion}});
            starter.start(agent.scheduler);
            EXPECT_EQ(agent.runsStarted(), matches ? 0U : 1U);
            if (matches) {
                EXPECT_EQ(agent.mac.log.entries().back(), *starter.skipPrefix + updateVersion +
                                                              "' matches skipmacOSVersion '" +
                                                              skip + "'");
            }
        }
    }
    Agent agent;
    agent.seed({{"skipmacOSVersion", "14.1"}, {"updateVersion", "14.1.0"}});
    // The menu's check ignores the skipped version.
    menuCheck.start(agent.scheduler);
    EXPECT_EQ(agent.runsStarted(), 1U);
}

// A settings file that does not parse stops each starter at once: no hook call, no state file, no
// loaded settings.
TEST(Starters, SettingsThatDoNotLoadStopTheStarterBeforeAnythingIsWritten) {
    for (const auto& starter : {starters[0], starters[1], starters[2], menuCheck}) {
        SCOPED_TRACE(starter.name);
        Agent agent;
        testing::writeFile(agent.mac.onHost(testing::agent_files::settingsPlist), "not a plist");
        starter.start(agent.scheduler);
        EXPECT_EQ(agent.mac.log.entries().back(), starter.loadFailure);
        EXPECT_TRUE(agent.calls.empty());
        EXPECT_EQ(agent.state(), std::nullopt);
        EXPECT_EQ(agent.scheduler.loadedSettings(), std::nullopt);
    }
}

// Launch and post-save runs keep the settings they loaded but write no `LastScheduledRun`.
TEST(Starters, EachStoresItsSettingsAndTheLaunchAndPostSaveRunsWriteNoAnchor) {
    for (const auto& starter : {starters[1], starters[2]}) {
        SCOPED_TRACE(starter.name);
        Agent agent;
        agent.writeSettings(
            [](settings::AppSettings& s) { s.Main_Settings.front().companyName = "Dorvik"; });
        starter.start(agent.scheduler);
        EXPECT_EQ(agent.calls, (Lines{"startSpinner", "runInBackground"}));
        EXPECT_EQ(agent.scheduler.loadedSettings()->settings.main().companyName, "Dorvik");
        EXPECT_EQ(agent.state(), std::nullopt);
    }
}

// While the launch run is kept, the menu's check and the post-save run are each told they will
// follow, and they merge into one pending run. A second launch run is refused outright.
TEST(Starters, DuringARunTheMenusAndPostSaveRequestsBecomeOnePendingRun) {
    Agent agent;
    agent.scheduler.launchRunOnce();
    agent.mac.log.clear();
    agent.scheduler.runNow();
    agent.scheduler.handleRunOnceAfterSettingsSave();
    agent.scheduler.launchRunOnce();
    const auto entries = agent.mac.log.entries();
    EXPECT_EQ(std::ranges::count(entries, "⏳ An update check is already running — another one "
                                          "follows when it ends"),
              2);
    EXPECT_EQ(entries.back(), "⏳ An update check is already running — not starting another");
    EXPECT_EQ(agent.runsStarted(), 1U);

    agent.finishRun();
    // Finishing the first run runs its posted work, which starts the pending check.
    EXPECT_EQ(agent.runsStarted(), 1U); // the pending one
    agent.finishRun();
    // Only one pending run existed, so nothing follows the second.
    EXPECT_EQ(agent.runsStarted(), 0U);
    EXPECT_EQ(agent.calls, (Lines{"startSpinner", "runInBackground", "stopSpinner", "startSpinner",
                                  "runInBackground", "stopSpinner"}));
}

// Refused while a run is under way, the scheduled check writes no anchor, so the day stays due.
TEST(Starters, AScheduledCheckRefusedDuringARunKeepsTheDayForTheNextTick) {
    Agent agent;
    agent.scheduler.launchRunOnce();
    agent.scheduler.runScheduledIfDue(false);
    EXPECT_EQ(agent.mac.log.entries().back(),
              "⏳ An update check is already running — the scheduled check waits for it to end");
    EXPECT_EQ(agent.lastScheduledRun(), std::nullopt);

    agent.finishRun();
    // After the run ends, the next tick starts the day's run and anchors it at 10:00.
    agent.scheduler.runScheduledIfDue(false);
    EXPECT_TRUE(agent.logged("🚀 Running daily scheduled task"));
    EXPECT_EQ(agent.lastScheduledRun(), "2026-07-02T10:00:00Z");
    EXPECT_EQ(agent.runsStarted(), 1U);
}

// As in the agent: the menu's requests go on on the main thread while the run goes on in the
// background. Each is turned away until the run has ended; the next one starts a run.
TEST(Starters, RequestsWhileARunGoesOnInTheBackgroundStartOneOnceItHasEnded) {
    Agent agent;
    // An unreachable network makes the engine's run end by itself on the background thread.
    agent.mac.http.answer("", testing::notConnected());
    agent.scheduler.runNow();
    ASSERT_EQ(agent.runsStarted(), 1U);
    // Runs the job on a real thread while the main thread keeps asking for checks.
    std::thread background(agent.jobs.front());
    // As fast as they come, so that many arrive while the run goes on.
    EXPECT_TRUE(testing::waitUntil(
        [&] {
            agent.scheduler.runNow();
            return agent.runsStarted() > 1;
        },
        testing::patience, milliseconds::zero()))
        << "no request started a second run";
    background.join();
    // The second run's start comes only after the first run's stop.
    EXPECT_EQ(agent.calls, (Lines{"startSpinner", "runInBackground", "stopSpinner", "startSpinner",
                                  "runInBackground"}));
}

// While the uninstaller's root run may remove the state, a request is kept, not started and not
// lost; the post-save run's hold-backs are those of the moment it starts.
TEST(Hold, TheMenusAndPostSaveRequestsWaitAsOnePendingCheckUntilTheHoldEnds) {
    // The exact last log line for any request made while held.
    const std::string heldLine =
        "⏸️  Scheduled work is held — the update check starts once it goes on";
    const struct {
        const char* name;
        std::vector<Starter> requests;
        bool skipMatchesMeanwhile;
        std::size_t runsAfterTheHold;
    } cases[] = {
        {"the post-save run", {starters[2]}, false, 1},
        {"the menu's check", {menuCheck}, false, 1},
        {"both: one check", {starters[2], menuCheck, starters[2]}, false, 1},
        {"the post-save run, skipped meanwhile", {starters[2]}, true, 0},
        {"the menu's check, skipped meanwhile", {menuCheck}, true, 1},
        {"both, skipped meanwhile: the menu's check", {starters[2], menuCheck}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Agent agent;
        agent.scheduler.hold(true);
        // With the settings file removed, the check below shows that nothing recreated or touched
        // it while held.
        std::filesystem::remove(agent.mac.onHost(testing::agent_files::settingsPlist));
        for (const auto& request : c.requests) {
            request.start(agent.scheduler);
        }
        EXPECT_EQ(agent.mac.log.entries().back(), heldLine);
        EXPECT_EQ(agent.runsStarted(), 0U);
        EXPECT_FALSE(std::filesystem::exists(agent.mac.onHost(testing::agent_files::settingsPlist)))
            << "nothing loads the settings while held";
        EXPECT_EQ(agent.state(), std::nullopt);

        if (c.skipMatchesMeanwhile) {
            // Written after the requests, so only a hold-back judged at release time can see it.
            agent.seed({{"skipmacOSVersion", "15.2"}, {"updateVersion", "15.2"}});
        }
        agent.scheduler.hold(false);
        // Held requests become one pending check that starts at release. A post-save run alone is
        // re-checked against the skipped version then and drops out. When the menu's check is
        // among the requests, it starts regardless.
        EXPECT_EQ(agent.runsStarted(), c.runsAfterTheHold);
        EXPECT_EQ(agent.logged("⏭️  runOnce skipped — updateVersion '15.2' matches "
                               "skipmacOSVersion '15.2'"),
                  c.runsAfterTheHold == 0);
        // Holding and releasing again starts nothing, since the pending check was used up.
        agent.scheduler.hold(true);
        agent.scheduler.hold(false);
        EXPECT_EQ(agent.runsStarted(), c.runsAfterTheHold) << "letting go again starts no more";
    }
}

TEST(Hold, ACheckPendingBehindTheRunningOneStartsOnlyOnceTheHoldEnds) {
    Agent agent;
    agent.scheduler.launchRunOnce();
    agent.scheduler.runNow();
    // The menu's request is already pending behind the launch run when the hold begins.
    agent.scheduler.hold(true);
    agent.finishRun();
    // The run ended while held, so the pending check does not start.
    EXPECT_EQ(agent.runsStarted(), 0U);
    agent.scheduler.runNow();
    // Another request merges into the same pending check.
    EXPECT_EQ(agent.runsStarted(), 0U);
    agent.scheduler.hold(false);
    EXPECT_EQ(agent.runsStarted(), 1U);
    agent.finishRun();
    // Finishing the released check leaves nothing, so the two requests were one check.
    EXPECT_EQ(agent.runsStarted(), 0U) << "the two requests were one pending check";
}

// A manual check at 09:00 with run time 10:00 gives no scheduled run that day, hold or no hold:
// one that waited for the hold anchors the day when it starts, also behind a running check and a
// post-save run asked for meanwhile. A post-save run that waited anchors nothing, as it does
// unheld, and so leaves the day's scheduled run.
TEST(Hold, AMenuCheckThatWaitedForTheHoldAnchorsTheDayAsItStarts) {
    const struct {
        const char* name;
        bool held;
        bool behindARunningCheck;
        // Made at 09:00, before the hold ends.
        std::vector<Starter> requests;     // while held, when held
        // Made after release, while the launch run is still kept.
        std::vector<Starter> afterTheHold; // while the running check goes on
        std::optional<std::string> anchoredAt;
    } cases[] = {
        {"the menu's check, unheld", false, false, {menuCheck}, {}, "2026-07-02T09:00:00Z"},
        {"the menu's check, held", true, false, {menuCheck}, {}, "2026-07-02T09:20:00Z"},
        {"the menu's check and a post-save run, held",
         true,
         false,
         {menuCheck, starters[2]},
         {},
         "2026-07-02T09:20:00Z"},
        {"the menu's check, held behind a check, then a post-save run",
         true,
         true,
         {menuCheck},
         {starters[2]},
         "2026-07-02T09:20:00Z"},
        {"a post-save run, held", true, false, {starters[2]}, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Agent agent;
        // At 09:00 with run time 10:00; an unheld menu check anchors here.
        agent.mac.clock.set(onJuly2At(9h));
        if (c.behindARunningCheck) {
            agent.scheduler.launchRunOnce();
        }
        agent.scheduler.hold(c.held);
        for (const auto& request : c.requests) {
            request.start(agent.scheduler);
        }
        // Release at 09:20: a held menu check anchors at the moment it starts, not when it was
        // asked for.
        agent.mac.clock.set(onJuly2At(9h, 20min));
        agent.scheduler.hold(false);
        for (const auto& request : c.afterTheHold) {
            request.start(agent.scheduler);
        }
        if (c.behindARunningCheck) {
            agent.finishRun();
        }
        // Exactly one run must be kept before the anchor is read.
        ASSERT_EQ(agent.runsStarted(), 1U);
        EXPECT_EQ(agent.lastScheduledRun(), c.anchoredAt);
        agent.finishRun();

        agent.mac.clock.set(onJuly2At(10h, 1min));
        agent.scheduler.runScheduledIfDue(false);
        // A day anchored by the menu's check gets no run at 10:01; an anchor from a post-save run
        // never exists, so the 10:01 tick starts the day's run.
        EXPECT_EQ(agent.runsStarted(), c.anchoredAt ? 0U : 1U);
    }
}

// A reset asks for a check 0.3 s before the agent ends: what runs and what waits then is not lost
// without a word.
TEST(Starters, TheAgentsEndTellsOfTheCheckThatRunsAndDropsTheOneThatWaits) {
    // Logged when `end()` finds a run under way.
    const std::string running = "⏹️  The agent ends — the running update check ends with it";
    // Logged when `end()` also finds a pending check, which is dropped and not started.
    const std::string dropped =
        "⏹️  The agent ends — the pending update check is dropped; the "
        "next agent's launch-time check takes its place";
    const struct {
        const char* name;
        std::vector<Starter> requests;
        Lines told;
    } cases[] = {
        {"nothing asked for", {}, {}},
        {"a check running", {starters[2]}, {running}},
        {"a check running, another waiting", {starters[2], menuCheck}, {running, dropped}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Agent agent;
        for (const auto& request : c.requests) {
            request.start(agent.scheduler);
        }
        agent.mac.log.clear();
        agent.scheduler.end();
        EXPECT_EQ(agent.mac.log.entries(), c.told);
        // Drops the kept jobs unrun, so nothing is left under way.
        agent.jobs.clear();
    }
}

TEST(Starters, ACheckThatThrowsIsLoggedAndTheAgentStartsTheNextOne) {
    Agent agent;
    // The engine's first line.
    testing::FailingLog log(agent.mac.log, "ℹ️  Major mode disabled");
    const auto failing = log.on(agent.platform);
    // A second scheduler on the failing log, sharing the agent's hooks and kept work.
    RunScheduler scheduler(failing, agent.hooks(), agent.output);
    scheduler.runNow();
    ASSERT_EQ(agent.runsStarted(), 1U);
    // The failing job runs on its own thread, as in the agent.
    std::thread(agent.jobs.front()).join();
    // Clearing the job lets `busy()` report false and lets `runsStarted` count only later runs.
    agent.jobs.clear();
    for (auto work = std::move(agent.posted); auto& each : work) {
        each();
    }
    // The thrown error is caught and logged; the spinner still stops through the posted work.
    EXPECT_TRUE(agent.logged("❌ Background work failed: the log is full"));
    EXPECT_EQ(agent.calls, (Lines{"startSpinner", "runInBackground", "stopSpinner"}));

    scheduler.runNow();
    // The next `runNow` starts a run, so the failed run freed the scheduler.
    EXPECT_EQ(agent.runsStarted(), 1U) << "the check that threw counts as ended";
}

} // namespace
} // namespace veltrane::agent
