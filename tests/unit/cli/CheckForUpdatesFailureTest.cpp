#include "cli/CheckForUpdates.hpp"
#include "testkit/FailingLog.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/UpToDateMac.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace veltrane::cli {
namespace {

// What the check throws on its thread is logged and fails the command; it ends no process.
TEST(CheckForUpdatesFailure, ACheckThatThrowsIsLoggedAndEndsWithStatusOne) {
    testing::UpToDateMac upToDate;
    auto& mac = upToDate.mac;
    testing::writeSettings(
        mac.onHost("/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist"),
        upToDate.settings);
    // The engines' first line.
    testing::FailingLog log(mac.log, "ℹ️  CLI: Major mode disabled");
    const auto platform = log.on(mac.platform());
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(checkForUpdates({platform, out, err}), 1);
    EXPECT_EQ(mac.log.entries().back(), "❌ CLI checkForUpdates: the check failed: the log is full");
    EXPECT_EQ(err.str(), "❌ Update check failed: see the log.\n");
}

} // namespace
} // namespace veltrane::cli
