/*
 * Checks what assistive technology hears in the Settings window, using SettingsWindowHarness over
 * an in-process Mac. On each section every control must have a nonempty accessible name that is
 * unique within the section, taken from its check-box text, its buddy label or its explicit
 * accessibleName, and never its object name. The buttons of a row and a stepper's arrows are named
 * for the row's label. The segmented QTabBar controls must expose tab-list roles with children
 * that can be pressed. The Tab key must move through the Main tab's table rows, from the help
 * button to Save.
 */
#include "qtkit/SettingsWindowHarness.hpp"
#include "settings_window/view/BundleIdListWidget.hpp"
#include "settings_window/view/TabParts.hpp"
#include "testkit/InProcessMac.hpp"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QToolButton>
#include <set>

namespace veltrane::settings_window {
namespace {

using Window = testing::SettingsWindowHarness<testing::InProcessMac>;

// Reads the Name text of the widget's accessible interface, and expects that interface to exist.
QString heard(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Lists the widget kinds a user operates; labels, frames and other containers are not controls.
bool isControl(QWidget* widget) {
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
           qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
           qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QTabBar*>(widget);
}

// The controls a person meets on the tab: not the parts Qt builds inside a control.
QList<QWidget*> controlsOf(QWidget* tab) {
    // The result keeps the order of findChildren.
    QList<QWidget*> controls;
    for (auto* widget : tab->findChildren<QWidget*>()) {
        bool inner = false;
        // Walks the ancestors up to the tab; this ends because findChildren yields only
        // descendants of tab. Any control among them marks the widget as inner, as with the line
        // edit inside a spin box.
        for (auto* up = widget->parentWidget(); up != tab; up = up->parentWidget()) {
            inner |= isControl(up);
        }
        if (isControl(widget) && !inner) {
            controls << widget;
        }
    }
    return controls;
}

TEST(SettingsAccessibility, EveryControlIsHeardByItsVisibleLabelAndNoTwoAlike) {
    Window window;
    auto settings = settings::defaultSettings(plist::Date{800'000'000});
    settings.Branding_Settings.front().customLogoLocation = "/usr/local/images/logo.png";
    window.open(settings);
    for (const auto* section :
         {"Main Settings", "Nudge Settings", "Branding Settings", "Major Settings"}) {
        window.section(section);
        // Maps each label's buddy to the spoken form of the label's text, which is the name that
        // control must be heard by.
        std::map<QWidget*, QString> labels;
        for (auto* label : window.find("contentArea")->findChildren<QLabel*>()) {
            if (label->buddy()) {
                labels[label->buddy()] = parts::spokenName(label->text());
            }
        }
        // Declared inside the loop, so names need to be unique only within one section.
        std::set<QString> names;
        for (auto* control : controlsOf(window.find("contentArea"))) {
            const auto name = heard(control);
            const auto what = control->objectName().toStdString();
            EXPECT_FALSE(name.isEmpty()) << what;
            EXPECT_TRUE(names.insert(name).second) << name.toStdString() << " twice";
            // The name must not fall back to the object name.
            EXPECT_NE(name, control->objectName()) << "the identifier is no name to hear";
            if (!control->accessibleName().isEmpty()) {
                EXPECT_EQ(name, control->accessibleName()) << what;
            }
            // A check box is heard by its own text, and another control by its buddy label when it
            // has one; a control with neither only needs a unique, nonempty name.
            if (auto* box = qobject_cast<QCheckBox*>(control)) {
                EXPECT_EQ(name, box->text());
            } else if (labels.contains(control)) {
                EXPECT_EQ(name, labels.at(control)) << what;
            }
        }
    }
}

TEST(SettingsAccessibility, ButtonsOfARowAreNamedForItsLabelAndArrowsAreNoTabStops) {
    Window window;
    auto settings = settings::defaultSettings(plist::Date{800'000'000});
    settings.Branding_Settings.front().customLogoLocation = "/usr/local/images/logo.png";
    window.open(settings);
    // The stepper's two QToolButton children, in the order increase, then decrease.
    const auto arrows = window.find("enforceUpdateOnDay")->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    EXPECT_EQ(heard(arrows[0]), "Increase Enforce Update On Day");
    EXPECT_EQ(heard(arrows[1]), "Decrease Enforce Update On Day");
    for (auto* arrow : arrows) {
        // NoFocus keeps the arrows out of the Tab chain; the keyboard steps the value through the
        // display field instead.
        EXPECT_EQ(arrow->focusPolicy(), Qt::NoFocus);
    }
    auto* value = window.find<QLineEdit>("enforceUpdateOnDay_display");
    value->setFocus();
    QTest::keyClick(value, Qt::Key_Up);
    // Up on the focused display field steps the value by one, to 6.
    EXPECT_EQ(value->text(), "6") << "the arrow keys step the value";
    // The help button needs a name that says more than the generic word Help.
    EXPECT_NE(heard(window.find("mainSettingsInfo")), "Help");

    window.section("Branding Settings");
    EXPECT_EQ(heard(window.find<QLineEdit>("branding_customLogoLocation")),
              "Custom Nudge Logo Location");
    EXPECT_EQ(heard(window.find<QPushButton>("clear_branding_customLogoLocation")),
              "Clear Custom Nudge Logo Location");
    EXPECT_EQ(heard(window.find<QPushButton>("choose_branding_customLogoLocation")),
              "Choose Custom Nudge Logo Location…");

    window.section("Nudge Settings");
    auto* list = window.find<BundleIdListWidget>("nudge_optional_blockedApplicationBundleIDs");
    EXPECT_EQ(heard(list->list()), "Blocked App Bundle IDs");
    EXPECT_EQ(heard(list->addButton()), "Add to Blocked App Bundle IDs…");
}

// A segmented control is heard for what it switches, whichever segment is current; its segments
// are its children, and pressing one does what a click does.
TEST(SettingsAccessibility, ASegmentedControlIsHeardForWhatItSwitches) {
    // Each case gives the section, the bar's object name, the name it must be heard by, and its
    // segment titles in order.
    const struct {
        const char* section;
        const char* bar;
        QString name;
        QStringList segments;
    } controls[] = {
        {"Nudge Settings",
         "nudgeSegments",
         "Nudge Settings Section",
         {"Optional Features", "OS Version", "Update Elements", "User Experience",
          "User Interface"}},
        {"Major Settings",
         "majorSegments",
         "Major Settings Section",
         {"General", "Nudge Major Update Elements", "Nudge Major Button Action"}},
    };
    Window window;
    auto settings = settings::defaultSettings(plist::Date{800'000'000});
    // With major mode on, the Major segments past General are enabled and can be chosen.
    settings.Major_Settings.front().enableMajorMode = true;
    window.open(settings);
    for (const auto& control : controls) {
        window.section(control.section);
        auto* bar = window.find<QTabBar>(control.bar);
        auto* heardBar = QAccessible::queryAccessibleInterface(bar);
        // Choosing the last segment shows the bar is heard by its own name, not by the current
        // segment's title.
        const auto last = static_cast<int>(control.segments.size()) - 1;
        window.segment(control.bar, last);
        EXPECT_EQ(heardBar->text(QAccessible::Name), control.name);
        EXPECT_EQ(heardBar->role(), QAccessible::PageTabList);
        // The bar may expose more children than segments, and those extra children are checked
        // only for consistent parent and index.
        ASSERT_GE(heardBar->childCount(), control.segments.size());
        for (int index = 0; index < heardBar->childCount(); ++index) {
            auto* child = heardBar->child(index);
            EXPECT_EQ(child->parent(), heardBar);
            EXPECT_EQ(heardBar->indexOfChild(child), index);
        }
        for (int index = 0; index <= last; ++index) {
            auto* segment = heardBar->child(index);
            EXPECT_EQ(segment->text(QAccessible::Name), control.segments[index]);
            EXPECT_EQ(segment->role(), QAccessible::PageTab);
            EXPECT_EQ(segment->state().selected, index == last) << index;
            const auto middle = segment->rect().center();
            // Hit-testing a segment's center must return that same segment.
            EXPECT_EQ(heardBar->childAt(middle.x(), middle.y()), segment);
        }
        // Pressing segment 0 through the action interface must select it as a click does, and
        // leave the bar's name unchanged.
        heardBar->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        EXPECT_EQ(bar->currentIndex(), 0);
        EXPECT_EQ(heardBar->text(QAccessible::Name), control.name);
    }

    // A segment that a click cannot choose, pressing does not either.
    window.click(window.find<QCheckBox>("major_enableMajorMode"));
    // Clicking the check box turned major mode off, so segment 1 is disabled and pressing it
    // leaves segment 0 current.
    auto* major = QAccessible::queryAccessibleInterface(window.find("majorSegments"));
    EXPECT_TRUE(major->child(1)->state().disabled);
    major->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(window.find<QTabBar>("majorSegments")->currentIndex(), 0);
}

// Tab goes from the sidebar through the tab's controls from the top, and ends at Save.
TEST(SettingsAccessibility, TheKeyboardFollowsTheEye) {
    Window window;
    window.openDefaults();
    auto* sidebar = window.find("sidebar");
    QStringList order;
    // Follows the focus chain from the sidebar; the loop stops on coming back to the sidebar,
    // after collecting 20 names, or at Save.
    for (auto* widget = sidebar->nextInFocusChain(); widget != sidebar && order.size() < 20;
         widget = widget->nextInFocusChain()) {
        // Keeps only widgets that take Tab focus and are visible and enabled, and skips the editor
        // inside a spin box.
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(window.window()) &&
            widget->isEnabled() && !qobject_cast<QAbstractSpinBox*>(widget->parentWidget())) {
            order << widget->objectName();
        }
        if (widget->objectName() == "saveSettings") {
            break;
        }
    }
    // The help button, then each row of the tab's table by its focusable part.
    QStringList expected{"mainSettingsInfo"};
    // Main rows of section 0 in table order; a stepper is reached through its display field, so it
    // is listed under displayIdentifier.
    for (const auto* row : rowsOf(SettingsTab::Main, 0)) {
        expected << QString::fromStdString(row->kind == ControlKind::Stepper
                                               ? displayIdentifier(row->identifier)
                                               : std::string(row->identifier));
    }
    expected << "saveSettings";
    EXPECT_EQ(order, expected);
}

} // namespace
} // namespace veltrane::settings_window
