/*
 * Checks `relaunchApp`, which starts a shell script that later reopens the running bundle with
 * `/usr/bin/open` and reports whether the script started. Bundle paths full of shell syntax must
 * reach `open` as one unchanged argument. A missing `/bin/sh` must give false and a single error
 * line.
 */
#include "agent/Relaunch.hpp"

#include "testkit/MacWithStandIns.hpp"
#include "unit/agent/OtherBundle.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace veltrane::agent {
namespace {

using testing::callByThisProcess;
using testing::StandInCall;

TEST(Relaunch, ReopensTheBundleWhateverItsPathHolds) {
    testing::MacWithStandIns mac;
    // Quotes, `$(...)`, `$HOME` and backticks would change the argument if the path were expanded
    // by the shell instead of being passed as-is.
    const std::vector<std::string> bundles = {"/Applications/Veltrane.app",
                                              "/Applications/Say \"$(touch x)\" $HOME `id`.app"};
    std::vector<StandInCall> expected;
    for (const auto& bundle : bundles) {
        const platform::MacPaths paths(mac.root(), bundle);
        // `withBundle` swaps only the paths, so each call reopens its own bundle on the same Mac.
        EXPECT_TRUE(relaunchApp(testing::withBundle(mac.platform(), paths)));
        expected.push_back(callByThisProcess("/usr/bin/open", {bundle}));
    }
    EXPECT_EQ(mac.log.entries(),
              std::vector<std::string>(2, "✅ Relaunch script started — will reopen in 3s"));
    // The scripts run later on their own, so the test waits for both calls and sorts them, since
    // their order is not fixed.
    auto calls = mac.callsOnceThereAre(2);
    std::ranges::sort(calls, {}, &StandInCall::arguments);
    std::ranges::sort(expected, {}, &StandInCall::arguments);
    EXPECT_EQ(calls, expected);
}

TEST(Relaunch, AShellThatCannotStartIsLogged) {
    testing::MacWithStandIns mac;
    // Deleting the shell from the fake root makes the script fail to start.
    std::filesystem::remove(mac.onHost("/bin/sh"));
    EXPECT_FALSE(relaunchApp(mac.platform()));
    const auto entries = mac.log.entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_TRUE(entries.front().starts_with("❌ Failed to start relaunch script: "));
}

} // namespace
} // namespace veltrane::agent
