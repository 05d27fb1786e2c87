/*
 * Checks the individual editors inside the settings tabs and what the save writes from them. The
 * editors covered are number steppers with limits, the Major tab's mode switch and the rows it
 * reveals, the bundle-identifier list, file pickers, time and date editors that may be empty, and
 * the switch a system-level agent disables. Most tests open the window with chosen settings, act
 * on widgets through Qt's test events, save, and compare the harness's saved settings. Some open a
 * picker's panel or an alert and answer it through the harness before saving. The time and date
 * tests look at the QLineEdit inside each QDateTimeEdit, because that is where empty text and
 * placeholders show.
 */
#include "plist/DateConversion.hpp"
#include "qtkit/SettingsWindowHarness.hpp"
#include "settings_window/view/BundleIdListWidget.hpp"
#include "testkit/InProcessMac.hpp"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QWheelEvent>

namespace veltrane::settings_window {
namespace {

using Window = testing::SettingsWindowHarness<testing::InProcessMac>;

// A stepper's first tool button steps up and its second steps down, so a positive direction picks
// index 0.
QToolButton* arrow(Window& window, const char* stepper, int direction) {
    const auto buttons = window.find(stepper)->findChildren<QToolButton*>();
    return buttons.at(direction > 0 ? 0 : 1);
}

// The loaded values are shown unchanged even when stepping cannot reach them. From 365, up stays
// at 365 because that is the top. From 400, one step down gives 364, so the value is first brought
// to 365. From 14, three steps down give 13 because 13 is the bottom. From 1800, one step up gives
// 1801.
TEST(SettingsWindowTabs, SteppersShowTheLoadedNumberAndStepWithinTheirRange) {
    Window window;
    auto settings = settings::defaultSettings(plist::Date{});
    settings.Main_Settings.front().enforceUpdateOnDay = 365;
    settings.Main_Settings.front().enrollmentGracePeriodDays = 400;
    settings.Major_Settings.front().enableMajorMode = true;
    settings.Major_Settings.front().majorVersionToEnforce = 14;
    window.open(settings);
    const struct {
        const char* section;
        // An index into the Nudge section's segment bar, or -1 for sections that have none.
        int segment; // of the Nudge section's; -1: none
        const char* stepper;
        const char* shown;
        int direction;
        int clicks;
        const char* stepped;
    } cases[] = {
        {"Main Settings", -1, "enforceUpdateOnDay", "365", +1, 1, "365"},
        {"Main Settings", -1, "enrollmentGracePeriodDays", "400", -1, 1, "364"},
        {"Major Settings", -1, "majorVersionToEnforce", "14", -1, 3, "13"},
        {"Nudge Settings", 3, "nudge_ux_elapsedRefreshCycle", "1800", +1, 1, "1801"},
    };
    for (const auto& c : cases) {
        window.section(c.section);
        if (c.segment >= 0) {
            window.segment("nudgeSegments", c.segment);
        }
        // Each stepper shows its value in a separate line edit found by a display name derived
        // from the stepper's name.
        const auto display = testing::displayName(c.stepper);
        auto* field = window.find<QLineEdit>(display.c_str());
        EXPECT_EQ(field->text(), c.shown) << c.stepper;
        for (int i = 0; i < c.clicks; ++i) {
            window.click(arrow(window, c.stepper, c.direction));
        }
        EXPECT_EQ(field->text(), c.stepped) << c.stepper;
        // Typing into the value field must change nothing, so arrow clicks are the only way to
        // change the value.
        QTest::keyClicks(field, "9");
        EXPECT_EQ(field->text(), c.stepped) << "typed into the value field of " << c.stepper;
    }
    // The saved values are the stepped ones, including the value brought into range: 364 and not
    // 400.
    window.save();
    const auto saved = window.saved();
    EXPECT_EQ(saved.main().enforceUpdateOnDay, 365);
    EXPECT_EQ(saved.main().enrollmentGracePeriodDays, 364);
    EXPECT_EQ(saved.major().majorVersionToEnforce, 13);
    EXPECT_EQ(saved.nudge().userExperience.elapsedRefreshCycle, 1801);
}

TEST(SettingsWindowTabs, TheMajorSegmentsAndRowsFollowTheMajorModeSwitch) {
    Window window;
    auto settings = settings::defaultSettings(plist::Date{});
    // An absent major-mode value shows as off, and everything that depends on it is hidden or
    // disabled.
    settings.Major_Settings.front().enableMajorMode.reset();
    settings.Major_Settings.front().enableNudgeActionUpgradeButton = true;
    window.open(settings);
    window.section("Major Settings");
    auto* segments = window.find<QTabBar>("majorSegments");
    auto* majorMode = window.find<QCheckBox>("major_enableMajorMode");
    const auto state = [&] {
        return std::tuple{majorMode->isChecked(), segments->isTabEnabled(1),
                          segments->isTabEnabled(2),
                          window.shows(window.find("majorVersionToEnforce")),
                          window.shows(window.find("major_enforceMajorReleaseDate"))};
    };
    EXPECT_EQ(state(), std::tuple(false, false, false, false, false));
    // Selecting a disabled segment leaves the bar on the General segment.
    window.segment("majorSegments", 1);
    EXPECT_EQ(segments->currentIndex(), 0);

    window.click(majorMode);
    EXPECT_EQ(state(), std::tuple(true, true, true, true, true));
    window.segment("majorSegments", 1);
    EXPECT_TRUE(window.shows(window.find("major_update_language")));
    EXPECT_EQ(window.find<QLineEdit>("major_update_language")->text(), "en");
    // The mode switch is on the General segment, so it is hidden once another segment is shown.
    EXPECT_FALSE(window.shows(majorMode));

    // Unchecking from code goes through the same handler as a click: it returns to the General
    // segment and disables the other segments again.
    majorMode->setChecked(false); // from the General segment's copy, which stays registered
    EXPECT_EQ(segments->currentIndex(), 0);
    EXPECT_TRUE(window.shows(majorMode));
    EXPECT_EQ(state(), std::tuple(false, false, false, false, false));

    window.click(majorMode);
    window.segment("majorSegments", 2);
    auto* upgradeButton = window.find<QCheckBox>("major_enableNudgeActionUpgradeButton");
    auto* url = window.find<QLineEdit>("major_nudgeActionURL");
    EXPECT_TRUE(window.shows(url));
    // The upgrade button was loaded as on. Turning it off hides the URL row together with its
    // whole stack, yet the loaded URL is still saved unchanged.
    window.click(upgradeButton);
    EXPECT_FALSE(window.shows(url));
    EXPECT_TRUE(window.find("major_buttonAction_urlStack")->isHidden());
    window.save();
    const auto saved = window.saved().major();
    EXPECT_EQ(saved.enableMajorMode, true);
    EXPECT_EQ(saved.enableNudgeActionUpgradeButton, false);
    EXPECT_EQ(saved.nudgeActionURL, "jamfselfservice://content or munki://updates");
}

TEST(SettingsWindowTabs, TheBundleListAddsTrimmedIdentifiersRemovesAndEditsInPlace) {
    Window window;
    window.openDefaults();
    window.section("Nudge Settings");
    auto* control =
        window.find<BundleIdListWidget>("nudge_optional_acceptableApplicationBundleIDs");
    auto* list = control->list();
    const auto items = [&] {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row) {
            texts << list->item(row)->text();
        }
        return texts;
    };
    const QStringList loaded{"com.apple.systempreferences", "com.tinyspeck.slackmacgap",
                             "us.zoom.xos", "com.microsoft.teams"};
    EXPECT_EQ(items(), loaded);

    window.click(control->addButton());
    auto* prompt = window.openDialog<QDialog>();
    ASSERT_NE(prompt, nullptr);
    auto* field = prompt->findChild<QLineEdit*>();
    EXPECT_EQ(field->placeholderText(), "com.example.app");
    // Leading and trailing blanks, including a tab, are trimmed before the identifier is added.
    QTest::keyClicks(field, "  com.example.app\t ");
    window.press(prompt, "Add");
    EXPECT_EQ(items(), loaded + QStringList{"com.example.app"});
    // The new row is appended and becomes the current one, index 4 after the four loaded rows.
    EXPECT_EQ(list->currentRow(), 4);

    // Cancelling, or adding only blanks, leaves the list at its five rows.
    for (const auto* answer : {"Cancel", "Add"}) { // "Add" with blanks only
        window.click(control->addButton());
        prompt = window.openDialog<QDialog>();
        QTest::keyClicks(prompt->findChild<QLineEdit*>(), "   ");
        window.press(prompt, answer);
        EXPECT_EQ(items().size(), 5) << answer;
    }

    list->setCurrentRow(0);
    // Removing row 0 shifts the other rows up, so the next two edits apply to what were rows 1 and
    // 2.
    window.click(control->removeButton());
    list->item(0)->setText("  com.zoom.edited "); // what ending an edit in place does
    // A new text made only of blanks does not clear or remove the row; it keeps the identifier it
    // had.
    list->item(1)->setText(" ");
    EXPECT_EQ(items(), (QStringList{"com.zoom.edited", "us.zoom.xos", "com.microsoft.teams",
                                    "com.example.app"}));
    list->clearSelection();
    list->setCurrentRow(-1);
    // With no current row and no selection, the minus button removes nothing.
    window.click(control->removeButton());
    EXPECT_EQ(items().size(), 4);

    window.save();
    // The list is saved as one text holding a JSON-style array indented by two spaces, in
    // on-screen order.
    EXPECT_EQ(window.saved().nudge().optionalFeatures.acceptableApplicationBundleIDs,
              "[\n  \"com.zoom.edited\",\n  \"us.zoom.xos\",\n  \"com.microsoft.teams\",\n"
              "  \"com.example.app\"\n]");
}

TEST(SettingsWindowTabs, TheMinusButtonRemovesTheSelectedRowOnly) {
    Window window;
    window.openDefaults();
    window.section("Nudge Settings");
    auto* control = window.find<BundleIdListWidget>("nudge_optional_blockedApplicationBundleIDs");
    auto* list = control->list();
    const auto rowCenter = [&](int row) { return list->visualItemRect(list->item(row)).center(); };

    // Focus coming in by the keyboard makes row 0 current without selecting it.
    list->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(list->currentRow(), 0);
    window.click(control->removeButton());
    EXPECT_EQ(list->count(), 7);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCenter(2));
    // The Ctrl-click clears the selection on row 2 but keeps it current, and a current row that is
    // not selected is not removed.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, rowCenter(2));
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    window.click(control->removeButton());
    EXPECT_EQ(list->count(), 7);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCenter(6));
    window.click(control->removeButton());
    // A removal leaves no selection, so the second click removes nothing and six identifiers are
    // saved.
    window.click(control->removeButton()); // nothing is selected after a removal
    window.save();
    EXPECT_EQ(window.saved().nudge().optionalFeatures.blockedApplicationBundleIDs,
              bundleIDsText({"com.apple.Terminal", "com.googlecode.iterm2",
                             "com.apple.ActivityMonitor", "com.1password.1password",
                             "com.lastpass.LastPass", "com.apple.keychainaccess"}));
}

TEST(SettingsWindowTabs, PathPickersFillTheirFieldFromThePanelAndClearIt) {
    Window window;
    window.openDefaults();
    testing::writeFile(window.mac.onHost("/usr/local/images/Logo.PNG"), "png");
    testing::writeFile(window.mac.onHost("/Applications/Tool.app/Contents/MacOS/Tool"), "#!");
    // An app bundle with no binary inside, used to reach the picker's error path.
    std::filesystem::create_directories(window.mac.onHost("/Applications/Empty.app"));
    window.section("Branding Settings");

    auto* logo = window.find<QLineEdit>("branding_customLogoLocation");
    auto* clear = window.find<QPushButton>("clear_branding_customLogoLocation");
    EXPECT_EQ(logo->placeholderText(), "No file selected");
    // The clear button is hidden while the field is empty and appears once a path is chosen.
    EXPECT_TRUE(clear->isHidden());
    window.click(window.find<QPushButton>("choose_branding_customLogoLocation"));
    ASSERT_NE(window.openDialog<QFileDialog>(), nullptr);
    EXPECT_EQ(window.openDialog<QFileDialog>()->windowTitle(), "Select the branding logo image");
    // The logo's path is kept exactly as chosen, including the upper-case extension.
    window.choose(window.mac.onHost("/usr/local/images/Logo.PNG"));
    EXPECT_EQ(logo->text(), "/usr/local/images/Logo.PNG");
    EXPECT_FALSE(clear->isHidden());
    window.click(clear);
    EXPECT_EQ(logo->text(), "");
    EXPECT_TRUE(clear->isHidden());

    auto* notifier = window.find<QLineEdit>("branding_customNotifierLocation");
    window.click(window.find<QPushButton>("choose_branding_customNotifierLocation"));
    window.choose(window.mac.onHost("/Applications/Tool.app"));
    // Choosing an app bundle for the notifier stores the binary inside it, Contents/MacOS/
    // followed by the bundle's name without .app.
    EXPECT_EQ(notifier->text(), "/Applications/Tool.app/Contents/MacOS/Tool");

    window.click(window.find<QPushButton>("choose_branding_customNotifierLocation"));
    window.choose(window.mac.onHost("/Applications/Empty.app"));
    auto* alert = window.openDialog<QMessageBox>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), "Binary Not Found");
    // When that binary is missing, an alert names the expected path and the field keeps its
    // previous value.
    EXPECT_EQ(alert->informativeText(),
              "Expected binary at:\n/Applications/Empty.app/Contents/MacOS/Empty\n\nMake sure "
              "the app bundle is valid.");
    window.press(alert, "OK");
    EXPECT_EQ(notifier->text(), "/Applications/Tool.app/Contents/MacOS/Tool");

    window.save();
    const auto saved = window.saved().branding();
    // The saved field name is spelled as the settings model has it.
    EXPECT_EQ(saved.customNotiferLocation, "/Applications/Tool.app/Contents/MacOS/Tool");
    EXPECT_EQ(saved.customLogoLocation, "");
}

TEST(SettingsWindowTabs, APanelAnsweredAfterItsTabWasRebuiltFillsTheFieldOnScreen) {
    Window window;
    window.openDefaults();
    testing::writeFile(window.mac.onHost("/usr/local/images/Logo.png"), "png");
    window.section("Branding Settings");
    window.click(window.find<QPushButton>("choose_branding_customLogoLocation"));
    // Switching away and back rebuilds the Branding tab while the panel is still open, so the
    // answer has to reach the new field and not the destroyed one.
    window.section("Main Settings");
    window.section("Branding Settings");
    window.choose(window.mac.onHost("/usr/local/images/Logo.png"));

    EXPECT_EQ(window.find<QLineEdit>("branding_customLogoLocation")->text(),
              "/usr/local/images/Logo.png");
    auto* clear = window.find<QPushButton>("clear_branding_customLogoLocation");
    // The rebuilt clear button has to be shown and enabled as well, not only the text updated.
    EXPECT_TRUE(window.shows(clear));
    EXPECT_TRUE(clear->isEnabled());
    window.save();
    EXPECT_EQ(window.saved().branding().customLogoLocation, "/usr/local/images/Logo.png");
}

TEST(SettingsWindowTabs, TextsTimesAndDatesAreSavedAsTheUserLeftThem) {
    // A locale with its own digits checks that times are saved with ASCII digits and dates in the
    // plist's own form, whatever the display language.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    Window window;
    auto settings = settings::defaultSettings(
        plist::dateAt(std::chrono::sys_days{std::chrono::year{2026} / 7 / 2} +
                      std::chrono::hours(8) + std::chrono::minutes(15) + std::chrono::seconds(30)));
    // The non-breaking space must be kept as it is and not turned into an ordinary space.
    settings.Nudge_Settings.front().updateElements.mainContentText = "Keep\u00a0together";
    settings.Major_Settings.front().enableMajorMode = true;
    window.open(settings);

    window.find<QTimeEdit>("dailyRunTime")->setTime(QTime(9, 5));
    window.section("Nudge Settings");
    window.segment("nudgeSegments", 2);
    auto* text = window.find<QPlainTextEdit>("nudge_update_mainContentText");
    window.click(text);
    // Ctrl+End moves to the end of the whole text, so the new line is added after the loaded text.
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, "now");
    window.section("Major Settings");
    auto* date = window.find<QDateEdit>("major_enforceMajorReleaseDate");
    EXPECT_EQ(date->date(), QDate(2026, 7, 2));
    // Only the day changes; the saved date keeps the loaded value's time of day, 08:15:30.
    date->setDate(QDate(2026, 8, 1));
    window.save();
    // The default locale is process-wide, so it is set back to C before the checks to keep it from
    // leaking into later tests.
    QLocale::setDefault(QLocale::c());

    const auto saved = window.saved();
    EXPECT_EQ(saved.main().dailyRunTime, "09:05");
    EXPECT_EQ(saved.nudge().updateElements.mainContentText, "Keep\u00a0together\nnow");
    EXPECT_EQ(saved.major().enforceMajorReleaseDate,
              plist::dateAt(std::chrono::sys_days{std::chrono::year{2026} / 8 / 1} +
                            std::chrono::hours(8) + std::chrono::minutes(15) +
                            std::chrono::seconds(30)));
}

// Settings without a daily run time and without an enforcement date, on the Major tab's rows.
settings::AppSettings withoutTimeOrDate() {
    // A zero date gives a fixed loaded date; the two resets then clear the values the tests want
    // to be absent.
    auto settings = settings::defaultSettings(plist::Date{});
    settings.Main_Settings.front().dailyRunTime.reset();
    // Major mode is on so that the enforcement date row is shown on the Major tab.
    settings.Major_Settings.front().enableMajorMode = true;
    settings.Major_Settings.front().enforceMajorReleaseDate.reset();
    return settings;
}

// A QDateTimeEdit shows its text in a child QLineEdit; an empty value and the placeholder can only
// be seen there.
QLineEdit* textOf(QDateTimeEdit* picker) {
    return picker->findChild<QLineEdit*>();
}

// A time the daily-run rule cannot read shows as an absent one does: the window shows no time it
// would not save.
TEST(SettingsWindowTabs,
     ATimeOrDateWithoutAReadableValueShowsNoneAndIsSavedAsLoadedWhileUntouched) {
    // The settings are loaded once with no time and once with a time whose hour and minutes are
    // out of range; both must show as empty.
    for (const std::optional<std::string>& time : {std::optional<std::string>(), {"25:99"}}) {
        const auto name = time.value_or("absent");
        Window window;
        auto loaded = withoutTimeOrDate();
        loaded.Main_Settings.front().dailyRunTime = time;
        window.open(loaded);
        const auto showsNoValue = [&](const char* identifier, const char* placeholder) {
            auto* picker = window.find<QDateTimeEdit>(identifier);
            EXPECT_EQ(textOf(picker)->text(), "") << identifier << ", " << name;
            EXPECT_EQ(textOf(picker)->placeholderText(), placeholder) << identifier;
            // Room for the placeholder within the line edit's margins, where it is not cut.
            EXPECT_GE(textOf(picker)->width(),
                      picker->fontMetrics().horizontalAdvance(placeholder) + 4)
                << identifier;
            // Passing through by the keyboard, typing what is no value or scrolling gives none.
            picker->setFocus(Qt::TabFocusReason);
            // Text that forms no time, followed by a backspace, must not make a value appear.
            QTest::keyClicks(picker, "a:-");
            QTest::keyClick(picker, Qt::Key_Backspace);
            // One wheel notch up (120 units) is what would step a shown value; on an empty editor
            // it must not create one.
            QWheelEvent wheel(QPointF(5, 5), picker->mapToGlobal(QPointF(5, 5)), {}, {0, 120},
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(picker, &wheel);
            // Tabbing out is the point where an editor would commit its text, so the text is
            // checked after leaving.
            QTest::keyClick(picker, Qt::Key_Tab);
            EXPECT_EQ(textOf(picker)->text(), "") << identifier << ", " << name;
        };
        showsNoValue("dailyRunTime", "hh:mm");
        window.section("Major Settings");
        showsNoValue("major_enforceMajorReleaseDate", "yyyy-mm-dd");
        window.save();
        const auto saved = window.saved();
        // An untouched editor saves exactly what was loaded, so the out-of-range text survives as
        // it was and an absent time stays absent.
        EXPECT_EQ(saved.main().dailyRunTime, time) << name;
        EXPECT_EQ(saved.major().enforceMajorReleaseDate, std::nullopt);
    }
}

TEST(SettingsWindowTabs, AnEmptyTimeOrDateTakesTheValueTheUserStartsGiving) {
    const struct {
        const char* name;
        std::function<void(QDateTimeEdit*)> give;
        std::optional<std::string> time;
    } cases[] = {
        {"typed", [](auto* picker) { QTest::keyClicks(picker, "0905"); }, "09:05"},
        {"stepped, from midnight", [](auto* picker) { QTest::keyClick(picker, Qt::Key_Up); },
         "00:00"},
        {"stepped twice",
         [](auto* picker) {
             QTest::keyClick(picker, Qt::Key_Up);
             QTest::keyClick(picker, Qt::Key_Up);
         },
         "01:00"},
        {"clicked into", [](auto* picker) { QTest::mouseClick(textOf(picker), Qt::LeftButton); },
         "00:00"},
    };
    for (const auto& c : cases) {
        Window window;
        window.open(withoutTimeOrDate());
        auto* time = window.find<QTimeEdit>("dailyRunTime");
        time->setFocus(Qt::TabFocusReason);
        c.give(time);
        EXPECT_EQ(textOf(time)->text().toStdString(), c.time) << c.name;
        window.section("Major Settings");
        auto* date = window.find<QDateEdit>("major_enforceMajorReleaseDate");
        // Clicking an empty date starts it at the harness clock's current day, so the expected
        // text below is that day.
        QTest::mouseClick(textOf(date), Qt::LeftButton);
        EXPECT_EQ(textOf(date)->text(), "2026-07-02") << c.name;
        window.save();
        const auto saved = window.saved();
        EXPECT_EQ(saved.main().dailyRunTime, c.time) << c.name;
        // The saved date is the clock's current instant, time of day included, and not just the
        // shown day.
        EXPECT_EQ(saved.major().enforceMajorReleaseDate, plist::dateAt(window.mac.clock.now()))
            << c.name;
    }
}

TEST(SettingsWindowTabs, ADateBeforeQtsDefaultRangeIsShownAndKeptAsItIs) {
    Window window;
    // This value is far enough before the plist epoch to fall in the year 1620, below the earliest
    // date the Qt date editor accepts by default.
    auto settings = settings::defaultSettings(plist::Date{-12'000'000'000.0}); // in 1620
    window.open(settings);
    window.section("Major Settings");
    EXPECT_EQ(window.find<QDateEdit>("major_enforceMajorReleaseDate")->date().year(), 1620);
    window.save();
    // Opening and saving without touching the field writes the loaded value back unchanged, even
    // though it is outside that default range.
    EXPECT_EQ(window.saved().major().enforceMajorReleaseDate, plist::Date{-12'000'000'000.0});
}

TEST(SettingsWindowTabs, ASystemLevelLaunchAgentDisablesTheSwitchAndSaysWhy) {
    Window window;
    // A system-wide agent file is present, even an empty one, which disables the per-user
    // LaunchAgent switch.
    testing::writeFile(window.mac.onHost("/Library/LaunchAgents/com.dorvik.veltrane.plist"), "");
    window.openDefaults();
    EXPECT_FALSE(window.find<QCheckBox>("enableVeltraneLaunchAgent")->isEnabled());
    // Only that switch is affected; the other LaunchAgent switch stays enabled.
    EXPECT_TRUE(window.find<QCheckBox>("enableNudgeLaunchAgent")->isEnabled());
    bool noted = false;
    for (auto* label : window.window()->findChildren<QLabel*>()) {
        // The note is matched exactly, including its leading spaces.
        noted |=
            label->text() == "        (Setting Disabled - System-Level Launch Agent Detected.)";
    }
    EXPECT_TRUE(noted);
}

} // namespace
} // namespace veltrane::settings_window
