/*
 * Checks `warmLaunchNotifier`. With no custom notifier location in the settings, it opens the
 * notifier app inside the running app's Resources through `/usr/bin/open` and logs one line. A
 * custom location that is a plain file, not inside a `.app` bundle, only yields a warning, and no
 * process is started.
 */
#include "agent/NotifierWarmLaunch.hpp"

#include "plist/DateConversion.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsLoader.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <gtest/gtest.h>

namespace veltrane::agent {
namespace {

using testing::callByThisProcess;
using Lines = std::vector<std::string>;

// The notifier bundle path used when the settings name no location.
const std::string notifierApp =
    "/Applications/Veltrane.app/Contents/Resources/Veltrane Notifier.app";

// Default settings with only the notifier location changed, paired with the settings path they are
// said to come from.
settings::LoadedSettings withNotifierAt(std::optional<std::string> location) {
    auto settings = settings::defaultSettings(plist::Date{0});
    settings.Branding_Settings.front().customNotiferLocation = std::move(location);
    return {settings, "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist"};
}

TEST(NotifierWarmLaunch, OpensTheNotifiersApplicationOnceWithoutWaiting) {
    testing::MacWithStandIns mac;
    warmLaunchNotifier(mac.platform(), withNotifierAt(std::nullopt));
    EXPECT_EQ(mac.log.entries(), Lines{"✅ warmLaunchNotifier: opened " + notifierApp});
    // The launch does not wait for `open`, so the test waits until the call is recorded.
    EXPECT_EQ(mac.callsOnceThereAre(1),
              std::vector{callByThisProcess("/usr/bin/open", {notifierApp})});
}

TEST(NotifierWarmLaunch, ANotifierOutsideAnApplicationIsOnlyLogged) {
    testing::MacWithStandIns mac;
    // The file exists, so the only reason to skip is that no `.app` bundle encloses it.
    testing::writeFile(mac.onHost("/usr/local/bin/notifier"), "#!/bin/sh\n");
    warmLaunchNotifier(mac.platform(), withNotifierAt("/usr/local/bin/notifier"));
    const auto entries = mac.log.entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "⚠️ warmLaunchNotifier: could not resolve .app bundle from "
                              "/usr/local/bin/notifier — skipping");
    EXPECT_TRUE(mac.calls().empty());
}

} // namespace
} // namespace veltrane::agent
