/*
 * Checks that a live TerminationRequests passes a termination signal to its callback and leaves an
 * already ignored signal ignored. It also checks that destroying it restores the handlers it
 * found.
 */
#include "platform/TerminationRequests.hpp"

#include <csignal>
#include <future>
#include <gtest/gtest.h>

namespace veltrane::platform {
namespace {

using Handler = void (*)(int);

// A null new action makes sigaction only report the current disposition, so querying changes
// nothing.
Handler handlerOf(int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

TEST(TerminationRequests, ARequestReachesTheCallbackAndAnIgnoredSignalStaysIgnored) {
    // SIGHUP is ignored before the object is built, and the previous handler is kept so the end of
    // the test can restore it.
    const auto hangUp = std::signal(SIGHUP, SIG_IGN);
    std::promise<int> request;
    {
        TerminationRequests requests([&request](int signal) { request.set_value(signal); });
        std::raise(SIGHUP);
        std::raise(SIGTERM);
        // get waits until the callback has stored a value, which must be SIGTERM because the
        // SIGHUP raised first never reached it.
        EXPECT_EQ(request.get_future().get(), SIGTERM);
        EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    }
    // Gone, it leaves the signals as they were.
    EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    std::signal(SIGHUP, hangUp);
}

TEST(TerminationRequests, GoneWithoutARequestItCallsNothing) {
    bool called = false;
    {
        TerminationRequests requests([&called](int) { called = true; });
        EXPECT_NE(handlerOf(SIGINT), SIG_DFL);
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
}

} // namespace
} // namespace veltrane::platform
