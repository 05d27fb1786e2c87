#include "platform/simulated/MachinePlist.hpp"
#include "platform/simulated/RootedProcessRunner.hpp"
#include "platform/simulated/SimulatedUsers.hpp"
#include "testkit/ChildProcesses.hpp"
#include "testkit/TemporaryFolder.hpp"
#include "testkit/WaitUntil.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace veltrane::platform::simulated {
namespace {

using testing::TemporaryFolder;

class ProcessRunnerTest : public ::testing::Test {
protected:
    ProcessRunnerTest() {
        // The host's tools in the Mac's folders, where a child's PATH finds them.
        for (const auto* tool : {"/bin/sh", "/bin/sleep", "/bin/cat", "/usr/bin/env",
                                 "/usr/bin/sort", "/usr/bin/head"}) {
            const auto link = folder.path() / std::filesystem::path(tool).relative_path();
            std::filesystem::create_directories(link.parent_path());
            std::filesystem::create_symlink(tool, link);
        }
        testing::writeFile(folder.path() / "etc/passwd",
                           "someone:*:" + std::to_string(::getuid()) + ":20::/Users/someone:\n");
    }
    ProcessRequest shell(const std::string& script, ProcessOutput output = ProcessOutput::Capture,
                         ProcessOutput errors = ProcessOutput::Capture) {
        return {"/bin/sh", {"-c", script}, output, errors};
    }

    TemporaryFolder folder;
    MacPaths paths{folder.path(), "/Applications/Veltrane.app"};
    SimulatedUsers users{paths, ::getuid()};
    RootedProcessRunner runner{paths, users};
};

TEST_F(ProcessRunnerTest, ReportsOutputAndHowTheChildEnded) {
    const auto result = runner.run(shell("echo out; echo err >&2; exit 3"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->standardOutput, "out\n");
    EXPECT_EQ(result->standardError, "err\n");
    EXPECT_EQ(result->exitStatus, 3);
    EXPECT_FALSE(result->succeeded());

    const auto killed = runner.run(shell("kill -TERM $$"));
    ASSERT_TRUE(killed);
    EXPECT_EQ(killed->terminatingSignal, SIGTERM);

    const auto discarded =
        runner.run(shell("echo out; echo err >&2", ProcessOutput::Discard, ProcessOutput::Discard));
    ASSERT_TRUE(discarded);
    EXPECT_TRUE(discarded->succeeded());
    EXPECT_EQ(discarded->standardOutput + discarded->standardError, "");

    const auto errorsOnly =
        runner.run(shell("echo out; echo err >&2", ProcessOutput::Discard, ProcessOutput::Capture));
    ASSERT_TRUE(errorsOnly);
    EXPECT_EQ(errorsOnly->standardOutput, "");
    EXPECT_EQ(errorsOnly->standardError, "err\n");
}

TEST_F(ProcessRunnerTest, ArgumentsReachTheChildUnchangedAndStandardInputIsEmpty) {
    const auto result =
        runner.run({"/bin/sh", {"-c", "printf '[%s]' \"$@\"; cat", "sh", "a b", "$HOME", "", "'"}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->standardOutput, "[a b][$HOME][][']");
}

// The caller's variables never reach a child: root's shell would read a .zshenv in a home that
// HOME names.
TEST_F(ProcessRunnerTest, AChildGetsOnlyTheMacsPathItsHomeAndTheLanguage) {
    ::setenv("VELTRANE_TEST_LEAK", "leaked", 1);
    const auto result = runner.run(shell("env | LC_ALL=C sort"));
    ::unsetenv("VELTRANE_TEST_LEAK");
    ASSERT_TRUE(result);
    const auto root = folder.path().string();
    // sh adds PWD for itself.
    EXPECT_EQ(result->standardOutput,
              "HOME=" + root + "/Users/someone\nLANG=en_US.UTF-8\nPATH=" + root +
                  "/usr/bin:" + root + "/bin:" + root + "/usr/sbin:" + root +
                  "/sbin\nPWD=" + std::filesystem::current_path().string() + "\n");
}

// The process id a child wrote into the file, once it has.
pid_t pidIn(const std::filesystem::path& file) {
    EXPECT_TRUE(testing::waitUntil([&] {
        return std::filesystem::exists(file) && !testing::readText(file).empty();
    })) << file;
    return static_cast<pid_t>(std::stoi(testing::readText(file)));
}

// Gone, or a zombie that its new parent has yet to reap.
bool processEnded(pid_t pid) {
    return testing::waitUntil([&] { return !testing::processRunning(pid); });
}

// Longer than any wait of these tests: a process that sleeps so long ends only when it is ended.
constexpr const char* sleepLongerThanATest = "sleep 600";

// The run is over while what holds its output still runs, which the test then ends.
TEST_F(ProcessRunnerTest, TheChildsEndEndsTheWaitThoughItsOutputStaysOpen) {
    const auto holders = {folder.path() / "holding-output", folder.path() / "holding-errors"};
    const auto result = runner.run(shell(std::string(sleepLongerThanATest) + " & echo $! > '" +
                                         holders.begin()->string() + "'; echo started; " +
                                         sleepLongerThanATest + " >&2 & echo $! > '" +
                                         std::next(holders.begin())->string() + "'; exit 4"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->standardOutput, "started\n");
    EXPECT_EQ(result->exitStatus, 4);
    for (const auto& holder : holders) {
        const auto pid = pidIn(holder);
        EXPECT_TRUE(testing::processRunning(pid)) << holder;
        ::kill(pid, SIGKILL);
    }
}

// A child that starts a process of its own, a sleep whose command line names `marker`, and waits
// for it. When the limit passes soon after the start, it may not have started it yet: nothing of it
// may be left in either case.
std::string startsAProcessNaming(const std::filesystem::path& marker) {
    return "/bin/bash -c 'exec -a \"$0\" " + std::string(sleepLongerThanATest) + "' '" +
           marker.string() + "' & echo early; wait";
}

TEST_F(ProcessRunnerTest, AChildThatOutlastsItsLimitIsStoppedWithWhatItStarted) {
    const auto marker = folder.path() / "started-by-the-child";
    for (const auto output : {ProcessOutput::Capture, ProcessOutput::Discard}) {
        SCOPED_TRACE(output == ProcessOutput::Capture ? "captured" : "discarded");
        auto request = shell(startsAProcessNaming(marker), output, output);
        request.timeLimit = std::chrono::milliseconds(300);
        const auto start = std::chrono::steady_clock::now();
        const auto result = runner.run(request);
        // Not the process it started, which holds the output: only a fault waits for it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, testing::patience);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, "/bin/sh did not end within 300 ms and was stopped");
        EXPECT_EQ(result.error().code, ETIMEDOUT);
        EXPECT_TRUE(testing::processesNamingEnded(marker.string()));
    }
}

// The caller hears of it as run() tells it, on the waiting thread.
TEST_F(ProcessRunnerTest, AStartedChildThatOutlastsItsLimitIsStoppedWithWhatItStarted) {
    const auto marker = folder.path() / "started-by-the-child";
    auto request =
        shell(startsAProcessNaming(marker), ProcessOutput::Discard, ProcessOutput::Discard);
    request.timeLimit = std::chrono::milliseconds(300);
    std::mutex mutex;
    std::optional<Error> told;
    request.limitEnded = [&](const Error& ended) {
        const std::lock_guard lock(mutex);
        told = ended;
    };
    ASSERT_TRUE(runner.start(request));
    EXPECT_TRUE(testing::childProcessesEnded());
    EXPECT_TRUE(testing::processesNamingEnded(marker.string()));
    ASSERT_TRUE(testing::waitUntil([&] {
        const std::lock_guard lock(mutex);
        return told.has_value();
    }));
    EXPECT_EQ(told->message, "/bin/sh did not end within 300 ms and was stopped");
    EXPECT_EQ(told->code, ETIMEDOUT);

    // One that ends in time is not told of.
    request = shell("exit 0", ProcessOutput::Discard, ProcessOutput::Discard);
    request.timeLimit = testing::patience;
    request.limitEnded = [&](const Error&) { ADD_FAILURE() << "the child ended in time"; };
    ASSERT_TRUE(runner.start(request));
    EXPECT_TRUE(testing::childProcessesEnded());
}

// Every child ends with what it started, waited for or not, with a limit or without (a dialog
// waiting for the person has none), but one handed over to the system, which has a session of its
// own. Work that goes on after the stop starts nothing.
TEST_F(ProcessRunnerTest, StoppingTheChildrenEndsAllButTheHandedOverAndRefusesEveryNewChild) {
    // Each child records the process id of the sleep it started.
    const auto child = [&](const std::string& name, std::optional<std::chrono::seconds> limit) {
        auto request = shell(std::string(sleepLongerThanATest) + " & echo $! > '" +
                                 (folder.path() / name).string() + "'; wait",
                             ProcessOutput::Discard, ProcessOutput::Discard);
        request.timeLimit = limit;
        return request;
    };
    std::optional<Expected<ProcessResult>> waited;
    std::optional<Expected<ProcessResult>> waitedUnlimited;
    std::thread waiter([&] { waited = runner.run(child("waited", testing::patience)); });
    std::thread unlimitedWaiter(
        [&] { waitedUnlimited = runner.run(child("waited-unlimited", std::nullopt)); });
    ASSERT_TRUE(runner.start(child("started", testing::patience)));
    ASSERT_TRUE(runner.start(child("started-unlimited", std::nullopt)));
    auto handedOver = shell("echo $$ > '" + (folder.path() / "handed-over").string() + "'; exec " +
                                sleepLongerThanATest,
                            ProcessOutput::Discard, ProcessOutput::Discard);
    handedOver.outlivesThisProcess = true;
    ASSERT_TRUE(runner.start(handedOver));
    std::vector<pid_t> ending;
    for (const auto* name : {"waited", "waited-unlimited", "started", "started-unlimited"}) {
        ending.push_back(pidIn(folder.path() / name));
    }
    const auto handedOverPid = pidIn(folder.path() / "handed-over");

    runner.stopChildren();
    waiter.join();
    unlimitedWaiter.join();
    for (const auto& result : {waited, waitedUnlimited}) {
        ASSERT_TRUE(result);
        ASSERT_FALSE(*result);
        EXPECT_EQ(result->error().message, "/bin/sh was stopped: this process is ending");
    }
    for (const auto pid : ending) {
        EXPECT_TRUE(processEnded(pid)) << pid;
    }
    EXPECT_TRUE(testing::processRunning(handedOverPid));
    EXPECT_EQ(::getsid(handedOverPid), handedOverPid);

    for (const auto limit : {std::optional<std::chrono::seconds>(testing::patience),
                             std::optional<std::chrono::seconds>()}) {
        SCOPED_TRACE(limit ? "limited" : "unlimited");
        const auto refused = runner.run(child("later", limit));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message, "/bin/sh was not started: this process is ending");
        const auto notStarted = runner.start(child("later", limit));
        ASSERT_FALSE(notStarted);
        EXPECT_EQ(notStarted.error().code, ECANCELED);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "later"));

    ::kill(handedOverPid, SIGKILL);
    EXPECT_TRUE(testing::childProcessesEnded());
}

// A process killed before it could stop its children (kill -9): the one it waited for ends, as
// does one it started once its started children are tied to it; one it started otherwise, as a
// command leaves a notice on the side, and one handed over to the system run on.
TEST_F(ProcessRunnerTest, AChildEndsWhenItsProcessIsKilledFirst) {
    for (const bool tied : {false, true}) {
        SCOPED_TRACE(tied ? "started children tied" : "started children free");
        const auto pidFile = [&](const std::string& name) {
            return folder.path() / (name + (tied ? "-tied" : "-free"));
        };
        const auto child = [&](const std::string& name) {
            return shell("echo $$ > '" + pidFile(name).string() + "'; exec " + sleepLongerThanATest,
                         ProcessOutput::Discard, ProcessOutput::Discard);
        };
        const pid_t owner = ::fork();
        if (owner == 0) {
            RootedProcessRunner own{paths, users};
            if (tied) {
                own.tieStartedChildrenToThisProcess();
            }
            auto handedOver = child("handed-over");
            handedOver.outlivesThisProcess = true;
            const bool started = own.start(child("started")) && own.start(handedOver);
            ignoreResult(own.run(child("waited")));
            ::_exit(started ? 0 : 1);
        }
        ASSERT_GT(owner, 0);
        const auto waited = pidIn(pidFile("waited"));
        const auto started = pidIn(pidFile("started"));
        const auto handedOver = pidIn(pidFile("handed-over"));
        ::kill(owner, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(owner, &status, 0), owner);

        EXPECT_TRUE(processEnded(waited));
        if (tied) {
            EXPECT_TRUE(processEnded(started));
        } else {
            EXPECT_TRUE(testing::processRunning(started));
        }
        EXPECT_TRUE(testing::processRunning(handedOver));
        for (const auto pid : {started, handedOver}) {
            ::kill(pid, SIGKILL);
        }
    }
}

TEST_F(ProcessRunnerTest, AChildWithinItsLimitReportsAsAnyOther) {
    auto request = shell("echo out; exit 2");
    request.timeLimit = testing::patience;
    const auto result = runner.run(request);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->standardOutput, "out\n");
    EXPECT_EQ(result->exitStatus, 2);
}

// A runner of this Mac once its machine facts cap the tools' time limits so, for the one tool
// named when one is.
RootedProcessRunner cappedAt(const std::string& limit, const MacPaths& paths,
                             const SimulatedUsers& users, const std::string& tool = "") {
    testing::writeFile(
        machinePlist(paths),
        "<plist version=\"1.0\"><dict><key>ToolTimeLimit</key><string>" + limit + "</string>" +
            (tool.empty() ? "" : "<key>TimeLimitedTool</key><string>" + tool + "</string>") +
            "</dict></plist>");
    return {paths, users};
}

TEST_F(ProcessRunnerTest, TheMachinesToolTimeLimitShortensLongerLimitsOnly) {
    auto capped = cappedAt("1", paths, users);
    auto request = shell(sleepLongerThanATest);
    request.timeLimit = testing::patience;
    const auto stopped = capped.run(request);
    ASSERT_FALSE(stopped);
    EXPECT_EQ(stopped.error().message, "/bin/sh did not end within 1 s and was stopped");

    request.timeLimit = std::chrono::milliseconds(300);
    const auto shorter = capped.run(request);
    ASSERT_FALSE(shorter);
    EXPECT_EQ(shorter.error().message, "/bin/sh did not end within 300 ms and was stopped");

    // A child the program sets no limit for gets none.
    const auto unlimited = capped.run(shell("sleep 1.5; echo done"));
    ASSERT_TRUE(unlimited);
    EXPECT_EQ(unlimited->standardOutput, "done\n");
}

// The other tools keep their limits: on a busy machine, a tool that answers at once may take more
// than the second that the hung one is given.
TEST_F(ProcessRunnerTest, TheMachinesToolTimeLimitOfOneToolLeavesTheOthersTheirs) {
    auto request = shell("sleep 1.5; echo done");
    request.timeLimit = testing::patience;
    const auto other = cappedAt("1", paths, users, "/usr/bin/pkgbuild").run(request);
    ASSERT_TRUE(other) << other.error().message;
    EXPECT_EQ(other->standardOutput, "done\n");

    const auto named = cappedAt("1", paths, users, "/bin/sh").run(request);
    ASSERT_FALSE(named);
    EXPECT_EQ(named.error().message, "/bin/sh did not end within 1 s and was stopped");
}

TEST_F(ProcessRunnerTest, AToolTimeLimitThatIsNoWholePositiveNumberCapsNothing) {
    for (const auto* limit : {"0", "-2", "0.5", "soon", ""}) {
        SCOPED_TRACE(limit);
        auto request = shell("sleep 0.2; echo done");
        request.timeLimit = testing::patience;
        const auto result = cappedAt(limit, paths, users).run(request);
        ASSERT_TRUE(result) << result.error().message;
        EXPECT_EQ(result->standardOutput, "done\n");
    }
}

TEST_F(ProcessRunnerTest, RunsTheToolUnderTheRootNeverTheHostsOwn) {
    const auto missing = runner.run({"/usr/bin/true", {}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "cannot start /usr/bin/true: No such file or directory");
    EXPECT_FALSE(runner.start({"/usr/bin/true", {}}));
}

TEST_F(ProcessRunnerTest, AChildWritingMoreThanAPipeHoldsToBothStreamsFinishes) {
    // 4 MiB on each stream, interleaved, far beyond a pipe's 64 KiB.
    const auto result = runner.run(shell("i=0; while [ $i -lt 64 ]; do head -c 65536 /dev/zero; "
                                         "head -c 65536 /dev/zero >&2; i=$((i+1)); done"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->standardOutput.size() + result->standardOutputDropped, 64u * 65536u);
    EXPECT_EQ(result->standardError.size() + result->standardErrorDropped, 64u * 65536u);
}

// Whatever a child prints, the first MiB of each stream is kept and the rest is read to its end
// and counted.
TEST_F(ProcessRunnerTest, KeepsTheFirstMiBOfEachStreamAndCountsTheRest) {
    constexpr std::uint64_t flood = 200u << 20;
    const auto result = runner.run(shell("printf 'start\n'; head -c " + std::to_string(flood) +
                                         " /dev/zero; printf 'err'>&2; exit 4"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitStatus, 4);
    EXPECT_EQ(result->standardOutput.size(), keptOutputBytes);
    EXPECT_TRUE(result->standardOutput.starts_with("start\n"));
    EXPECT_EQ(result->standardOutputDropped, flood + 6 - keptOutputBytes);
    EXPECT_EQ(result->standardError, "err");
    EXPECT_EQ(result->standardErrorDropped, 0u);
}

// A character that the first MiB ends inside is dropped whole, so that what is kept is text.
TEST_F(ProcessRunnerTest, AStreamCutInsideACharacterKeepsWholeCharacters) {
    const auto file = folder.path() / "text";
    testing::writeFile(file, std::string(keptOutputBytes - 1, 'a') + "€ and more");
    const auto result = runner.run(shell("cat '" + file.string() + "'"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->standardOutput, std::string(keptOutputBytes - 1, 'a'));
    EXPECT_EQ(result->standardOutputDropped, std::string("€ and more").size());
}

// A reaped child is gone from the process table; one that is never reaped stays as a zombie.
TEST_F(ProcessRunnerTest, AChildThatIsNotWaitedForLeavesNoZombie) {
    const auto marker = folder.path() / "ran";
    ASSERT_TRUE(runner.start(shell("echo > '" + marker.string() + "'")));
    EXPECT_TRUE(testing::childProcessesEnded());
    EXPECT_TRUE(std::filesystem::exists(marker));
}

} // namespace
} // namespace veltrane::platform::simulated
