#include "qtkit/SettingsWindowHarness.hpp"
#include "testkit/InProcessMac.hpp"

#include <QDateEdit>
#include <QTimeEdit>

namespace veltrane::settings_window {
namespace {

using Window = testing::SettingsWindowHarness<testing::InProcessMac>;

// Without a calendar the window still opens: the pickers that need one show no value, the date
// cannot be picked, and a save keeps what the file held.
TEST(SettingsWindowWithoutIcu, TheDateAndTimeShowNoValueAndAreSavedAsTheyWere) {
    Window window;
    const plist::Date deadline{800'000'000};
    auto settings = settings::defaultSettings(deadline);
    settings.Main_Settings.front().dailyRunTime = "ten";
    settings.Major_Settings.front().enableMajorMode = true;
    window.open(settings);

    auto* time = window.find<QTimeEdit>("dailyRunTime");
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->findChild<QLineEdit*>()->text(), "");
    window.section("Major Settings");
    auto* date = window.find<QDateEdit>("major_enforceMajorReleaseDate");
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->findChild<QLineEdit*>()->text(), "");
    EXPECT_FALSE(date->isEnabled());

    window.save();
    const auto saved = window.saved();
    EXPECT_EQ(saved.main().dailyRunTime, "ten");
    EXPECT_EQ(saved.major().enforceMajorReleaseDate, deadline);
}

} // namespace
} // namespace veltrane::settings_window
