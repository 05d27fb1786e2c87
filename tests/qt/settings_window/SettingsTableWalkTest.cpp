/*
 * Walks the settings table row by row. Each row must have exactly one widget of its kind in the
 * window; edit changes that widget as a user would, and expectEdited makes the same change to a
 * copy of the loaded settings, which the saved file must then equal. editsKind, edit and
 * expectEdited must agree for every ControlKind. A second test builds the four tabs on their own
 * and checks that every row's identifier is reported as not found and that no widget of that name
 * exists.
 */
#include "qtkit/SettingsWindowHarness.hpp"
#include "settings_window/model/Overloaded.hpp"
#include "settings_window/view/BundleIdListWidget.hpp"
#include "settings_window/view/SettingsTabs.hpp"
#include "settings_window/view/StepperWidget.hpp"
#include "testkit/InProcessMac.hpp"

#include <QCheckBox>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <set>

namespace veltrane::settings_window {
namespace {

using Window = testing::SettingsWindowHarness<testing::InProcessMac>;

// Filters the widgets that share a row's name down to the one whose type edits that kind of row.
bool editsKind(ControlKind kind, QWidget* widget) {
    switch (kind) {
    case ControlKind::Checkbox:
        return qobject_cast<QCheckBox*>(widget) != nullptr;
    case ControlKind::Stepper:
        return dynamic_cast<StepperWidget*>(widget) != nullptr;
    case ControlKind::TextField:
    case ControlKind::PathPicker:
    case ControlKind::ImagePicker:
        return qobject_cast<QLineEdit*>(widget) != nullptr;
    case ControlKind::TimePicker:
        return qobject_cast<QTimeEdit*>(widget) != nullptr;
    case ControlKind::DatePicker:
        return qobject_cast<QDateEdit*>(widget) != nullptr;
    case ControlKind::TextView:
        return qobject_cast<QPlainTextEdit*>(widget) != nullptr;
    case ControlKind::BundleList:
        return dynamic_cast<BundleIdListWidget*>(widget) != nullptr;
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// What the user does to the row's widget, and what that makes of the saved value.
void edit(ControlKind kind, QWidget* widget) {
    switch (kind) {
    case ControlKind::Checkbox:
        // A click toggles the box, matching the negation in expectEdited.
        static_cast<QCheckBox*>(widget)->click();
        break;
    case ControlKind::Stepper:
        // One step up, matching the ++ of the int64 field.
        static_cast<StepperWidget*>(widget)->upButton()->click();
        break;
    case ControlKind::TextField:
        // Typing appends an x, matching value + "x".
        QTest::keyClicks(widget, "x");
        break;
    case ControlKind::TimePicker:
        // A fixed time, which expectEdited stores as the string "12:34".
        static_cast<QTimeEdit*>(widget)->setTime(QTime(12, 34));
        break;
    case ControlKind::DatePicker: {
        auto* picker = static_cast<QDateEdit*>(widget);
        // One day later, matching the 86400 seconds added to the Date.
        picker->setDate(picker->date().addDays(1));
        break;
    }
    case ControlKind::TextView:
        // Moves the cursor to the end so the typed x is appended.
        static_cast<QPlainTextEdit*>(widget)->moveCursor(QTextCursor::End);
        QTest::keyClicks(widget, "x");
        break;
    case ControlKind::PathPicker:
    case ControlKind::ImagePicker:
        // A picker is edited through its Clear button, a sibling named by clearIdentifier, so the
        // expected value becomes empty.
        widget->parentWidget()
            ->findChild<QPushButton*>(
                QString::fromStdString(clearIdentifier(widget->objectName().toStdString())))
            ->click();
        break;
    case ControlKind::BundleList: {
        auto* list = static_cast<BundleIdListWidget*>(widget);
        // Selects the first entry and removes it.
        list->list()->setCurrentRow(0);
        list->removeButton()->click();
        break;
    }
    }
}

// Picks the change by the type of the field that the row points into, and applies it to that field
// in place.
void expectEdited(ControlKind kind, FieldRef field) {
    std::visit(Overloaded{
                   [](bool* value) { *value = !*value; },
                   [](std::optional<bool>* value) { *value = !value->value_or(false); },
                   [](std::int64_t* value) { ++*value; },
                   [&](std::string* value) {
                       *value = kind == ControlKind::ImagePicker ? "" : *value + "x";
                   },
                   [&](std::optional<std::string>* value) {
                       // Time pickers store their value as optional strings, as do bundle lists
                       // and some text fields, so kind tells the cases apart.
                       if (kind == ControlKind::TimePicker) {
                           *value = "12:34";
                       } else if (kind == ControlKind::BundleList) {
                           // Rebuilds the list from the stored string, removes entry 0 as the
                           // Remove button did, and stores the list's string again.
                           BundleListModel list(value->value_or(""));
                           ignoreResult(list.remove(0)); // an empty list stays so
                           *value = list.stringValue();
                       } else {
                           *value =
                               kind == ControlKind::PathPicker ? "" : value->value_or("") + "x";
                       }
                   },
                   [](std::optional<plist::Date>* value) {
                       // value() needs a date to be present, and throws if none is; 86400 seconds
                       // is the one day added by edit.
                       value->value().secondsSinceReference += 86400;
                   },
               },
               field);
}

// Loaded values that every control shows and can change: paths to clear, switches that show
// the rows they govern.
settings::AppSettings everyRowFilled() {
    auto settings = settings::defaultSettings(plist::Date{800'000'000});
    // Gives all four branding fields non-empty values, so the Clear buttons have something to
    // clear.
    settings.Branding_Settings.front() = {"/Applications/N.app/Contents/MacOS/N",
                                          "/usr/local/images/logo.png",
                                          "/usr/local/images/icon.png", "Welcome"};
    auto& ui = settings.Nudge_Settings.front().userInterface;
    ui.screenShotDarkPath = "/usr/local/images/dark.png";
    ui.screenShotLightPath = "/usr/local/images/light.png";
    // These switches show the Major rows they govern.
    settings.Major_Settings.front().enableMajorMode = true;
    settings.Major_Settings.front().enableNudgeActionUpgradeButton = true;
    return settings;
}

TEST(SettingsTableWalk, EveryRowHasOneWidgetOnItsTabAndItsEditIsSavedAndReadBack) {
    Window window;
    const auto loaded = everyRowFilled();
    window.open(loaded);
    // Collects each edit, in the same order as the window gets it.
    auto expected = loaded;
    const std::pair<SettingsTab, const char*> sections[] = {
        {SettingsTab::Main, "Main Settings"},
        {SettingsTab::Nudge, "Nudge Settings"},
        {SettingsTab::Branding, "Branding Settings"},
        {SettingsTab::Major, "Major Settings"},
    };
    for (const auto& [tab, section] : sections) {
        window.section(section);
        std::vector<const SettingsRow*> rows;
        // Keeps the table's order, filtered to this tab.
        for (const auto* row : settingsRows()) {
            if (row->tab == tab) {
                rows.push_back(row);
            }
        }
        // From the bottom up, so that the Major switches go last and hide nothing still to edit.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            const auto& entry = **row;
            // Built with an explicit length from the string_view, which need not end in a null.
            const auto name = QString::fromUtf8(entry.identifier.data(),
                                                static_cast<qsizetype>(entry.identifier.size()));
            QList<QWidget*> widgets;
            // Searches the whole window, so a second widget of that kind on another tab also fails
            // the count.
            for (auto* widget : window.window()->findChildren<QWidget*>(name)) {
                if (editsKind(entry.kind, widget)) {
                    widgets << widget;
                }
            }
            ASSERT_EQ(widgets.size(), 1) << entry.identifier;
            // Shows the row's segment first, as a user must before editing it.
            if (tab == SettingsTab::Nudge) {
                window.segment("nudgeSegments", entry.section);
            } else if (tab == SettingsTab::Major) {
                window.segment("majorSegments", entry.section);
            }
            edit(entry.kind, widgets.front());
            // entry.field gives a pointer into expected, which the visitor changes.
            expectEdited(entry.kind, entry.field(expected));
        }
    }
    window.save();
    // saved decodes the file again, so the check covers both writing and reading back.
    EXPECT_EQ(window.saved(), expected);
}

// A control the window looks up and does not find is its own fault, which the registry reports
// (the tests fail on the window's warning); the product then leaves the row out and goes on.
TEST(SettingsTableWalk, ATabBuiltWithoutItsControlsLeavesOutEveryRowAndTellsOfEach) {
    testing::InProcessMac mac;
    // With it, the Main tab disables the LaunchAgent switch, which is one of the rows missing.
    testing::writeFile(mac.onHost("/Library/LaunchAgents/com.dorvik.veltrane.plist"), "");
    const auto platform = mac.platform();
    std::set<std::string, std::less<>> missed;
    const SettingsWindowModel model(
        platform, [&](std::string_view identifier) { missed.emplace(identifier); });
    const SettingsTexts texts(platform);
    // A plain QWidget stands for the window, with no controller behind it.
    QWidget window;
    const TabContext tab{model, platform, texts, &window};
    for (const auto build :
         {createMainSettingsTab, createNudgeTab, createBrandingTab, createMajorSettingsTab}) {
        // Each built tab is parented to window, which then owns it and can be searched.
        build(tab)->setParent(&window);
    }
    for (const auto* row : settingsRows()) {
        // The transparent std::less<> lets the string_view identifier be looked up without making
        // a string.
        EXPECT_TRUE(missed.contains(row->identifier)) << row->identifier;
        const auto name = QString::fromUtf8(row->identifier.data(),
                                            static_cast<qsizetype>(row->identifier.size()));
        // The row is left out, so no widget with its name exists under window.
        EXPECT_EQ(window.findChild<QWidget*>(name), nullptr) << row->identifier;
    }
}

} // namespace
} // namespace veltrane::settings_window
