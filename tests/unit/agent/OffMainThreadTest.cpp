#include "agent/OffMainThread.hpp"

#include "testkit/FailingLog.hpp"
#include "testkit/InProcessMac.hpp"
#include "testkit/MainLoopUnderTest.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrane::agent {
namespace {

using Lines = std::vector<std::string>;

// Work that throws on a thread of its own, as the agent runs it: the process lives on, the log
// has one line, and the caller hears of the failure on its own thread, instead of the result.
TEST(OffMainThread, WorkThatThrowsIsLoggedAndReportedToTheCaller) {
    const struct {
        const char* name;
        std::function<int()> work;
        std::string shown; // on one line
        std::string cause;
    } cases[] = {
        {"a standard exception, its text on one line",
         []() -> int { throw std::runtime_error("disk gone\nforged line"); },
         "disk gone\uFFFDforged line", "disk gone\nforged line"},
        {"anything else thrown", []() -> int { throw 42; }, "an exception of unknown type",
         "an exception of unknown type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MemoryLog log;
        testing::MainLoopUnderTest loop;
        std::optional<int> result;
        std::optional<Error> failure;
        loop.offMainThread(log).run(
            c.work, [&](int value) { result = value; },
            [&](const Error& error) { failure = error; });
        ASSERT_TRUE(loop.settle());
        EXPECT_EQ(result, std::nullopt);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->cause, c.cause);
        EXPECT_EQ(failure->message, "The work ended with an error: " + c.shown);
        EXPECT_EQ(log.entries(), Lines{"❌ Background work failed: " + c.shown});

        // The background still serves.
        loop.offMainThread(log).run([] { return 7; }, [&](int value) { result = value; },
                                    [](const Error&) { ADD_FAILURE() << "this work succeeds"; });
        ASSERT_TRUE(loop.settle());
        EXPECT_EQ(result, 7);
    }
}

// The catch's own log line fails too: the process still lives and the caller still hears.
TEST(OffMainThread, ALogThatFailsAtTheFailuresLineEndsNoProcess) {
    testing::MemoryLog kept;
    testing::FailingLog log(kept, "❌ Background work failed");
    testing::MainLoopUnderTest loop;
    std::optional<Error> failure;
    loop.offMainThread(log).run([]() -> int { throw std::runtime_error("disk gone"); },
                                [](int) { ADD_FAILURE() << "this work throws"; },
                                [&](const Error& error) { failure = error; });
    ASSERT_TRUE(loop.settle());
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message, "The work ended with an error: disk gone");
    EXPECT_EQ(kept.entries(), Lines{});
}

TEST(OffMainThread, WorkWithoutAResultEndsInThenOrInFailed) {
    testing::MemoryLog log;
    testing::MainLoopUnderTest loop;
    Lines told;
    const auto run = [&](std::function<void()> work) {
        loop.offMainThread(log).run(
            std::move(work), [&] { told.emplace_back("then"); },
            [&](const Error& error) { told.push_back("failed: " + error.cause); });
        EXPECT_TRUE(loop.settle());
    };
    run([] {});
    run([] { throw std::logic_error("no such step"); });
    EXPECT_EQ(told, (Lines{"then", "failed: no such step"}));
}

} // namespace
} // namespace veltrane::agent
