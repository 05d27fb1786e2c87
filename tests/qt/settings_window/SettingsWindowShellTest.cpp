/*
 * Checks the settings window's frame: the sidebar and its sections, the tool tabs supplied from
 * outside, where the window is placed and how it reopens, what happens to edits when the user
 * moves between tabs, and managed, read-only mode. A custom ToolTabs is injected through the
 * harness's factory, which also lends the test the ToolTabContext and Prompts. The test uses those
 * to read the window's unsaved settings, post a check, show an alert and close the window. Each
 * test works through one harness, and the harness keeps a single window object across opens.
 */
#include "qtkit/SettingsWindowHarness.hpp"
#include "settings_window/model/PresentedSettings.hpp"
#include "testkit/InProcessMac.hpp"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimeEdit>
#include <QToolButton>

namespace veltrane::settings_window {
namespace {

using Window = testing::SettingsWindowHarness<testing::InProcessMac>;

// Tool tabs of a test's own: the Extras section's is a label, the others have none.
class ExtrasOnly final : public ToolTabs {
public:
    // Only the Extras section gets a tab, a label whose object name the test looks for; every
    // other section returns null, which leaves the content area empty for sections that no one
    // else fills.
    QWidget* createTab(ToolSection section) override {
        if (section != ToolSection::Extras) {
            return nullptr;
        }
        auto* tab = new QLabel("extras");
        tab->setObjectName("extrasTab");
        return tab;
    }
};

TEST(SettingsWindowShell, TheSidebarShowsEachSectionAndTheToolTabsComeFromAbove) {
    std::optional<ToolTabContext> context;
    Prompts* prompts = nullptr;
    // The factory is called with a context and prompts that the window lends. The test keeps a
    // copy of the context and a pointer to the prompts so it can drive them after the window is
    // open.
    Window window([&](const ToolTabContext& lent, Prompts& lentPrompts) {
        context.emplace(lent);
        prompts = &lentPrompts;
        return std::make_unique<ExtrasOnly>();
    });
    window.openDefaults();
    EXPECT_EQ(window.window()->windowTitle(), "Veltrane Settings");

    auto* sidebar = window.find<QListWidget>("sidebar");
    QStringList titles;
    for (int row = 0; row < sidebar->count(); ++row) {
        titles << sidebar->item(row)->text();
    }
    // The sidebar order is fixed: eight rows, with the tool sections after the built-in ones.
    EXPECT_EQ(titles,
              (QStringList{"Main Settings", "Nudge Settings", "Branding Settings", "Major Settings",
                           "Export Settings", "Command Line", "Extras", "Help"}));

    auto* content = window.find("contentArea");
    // Each entry names a sidebar row and a widget that exists only while that row's content is
    // shown, so finding it proves the switch happened.
    const struct {
        const char* title;
        const char* shown; // a widget only that section has
    } sections[] = {{"Nudge Settings", "nudgeSegments"},
                    {"Branding Settings", "branding_customLogoLocation"},
                    {"Major Settings", "majorSegments"},
                    {"Extras", "extrasTab"},
                    {"Main Settings", "companyName"}};
    // Ending on Main Settings also checks that returning to the first section rebuilds its
    // content.
    for (const auto& s : sections) {
        window.section(s.title);
        EXPECT_EQ(sidebar->currentItem()->text(), s.title);
        EXPECT_NE(content->findChild<QWidget*>(s.shown), nullptr) << s.shown;
    }
    window.section("Export Settings"); // which no factory was handed in for
    // A section without built-in content and without a tool tab shows no child widgets at all,
    // rather than stale ones from the previous section.
    EXPECT_TRUE(content->findChildren<QWidget*>().isEmpty());
    window.section("Nudge Settings");
    // A click on the empty area below the last row hits no item, so the current section must not
    // change.
    QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                      QPoint(20, sidebar->viewport()->height() - 5)); // below the last row
    EXPECT_NE(content->findChild<QWidget*>("nudgeSegments"), nullptr);

    ASSERT_TRUE(context);
    ASSERT_NE(prompts, nullptr);
    // The lent context sees the loaded plist path and that the settings can be edited, which is
    // the opposite of managed mode.
    EXPECT_TRUE(context->presented().isEditable);
    EXPECT_EQ(context->presented().loadedPlistPath, testing::userSettings);
    window.section("Main Settings");
    QTest::keyClicks(window.find<QLineEdit>("companyName"), " Labs");
    // collectSettings reads the current, unsaved contents of the fields, so the typed suffix is
    // already visible through it.
    EXPECT_EQ(context->collectSettings()->main().companyName, "Veltrane Labs");
    context->post(agent::triggerRunOnceAfterSettingsSave);
    // A post made through the context goes through the same counter the harness uses for the
    // saves' checks.
    EXPECT_EQ(window.posts, 1);
    prompts->showAlert({AlertStyle::Informational, "A Tool Says", "Something"});
    auto* alert = window.openDialog<QMessageBox>();
    ASSERT_NE(alert, nullptr);
    // A tool's alert attaches to the settings window as a sheet, just as the window's own alerts
    // do.
    EXPECT_EQ(alert->parentWidget(), window.window()) << "a sheet on the window";
    EXPECT_EQ(alert->text(), "A Tool Says");
    window.press(alert, "OK");
    context->closeWindow();
    EXPECT_FALSE(window.window()->isVisible());
}

TEST(SettingsWindowShell, OpensNearTheTopOfTheScreenAndKeepsItsPlaceWhenOpenedAgain) {
    Window window;
    window.openDefaults();
    auto* shown = window.window();
    const auto screen = shown->screen()->availableGeometry();
    // The frame's top sits 1% of the available height below the screen's top; on a 1000-pixel-high
    // area that is 10 pixels down.
    EXPECT_EQ(shown->frameGeometry().top(), screen.top() + qRound(screen.height() * 0.01));
    EXPECT_EQ(shown->size(), QSize(800, 770));

    window.section("Branding Settings");
    // Moving by (30, 40) gives a position the reopen has to keep, which a freshly centred window
    // would not have.
    shown->move(shown->pos() + QPoint(30, 40));
    const auto moved = shown->pos();
    shown->close();
    auto settings = settings::defaultSettings(plist::Date{});
    settings.Main_Settings.front().companyName = "Reloaded";
    window.open(settings);
    // Reopening reuses the same widget. It keeps the moved position, but the sidebar goes back to
    // Main Settings and the fields are reloaded from the new settings.
    EXPECT_EQ(window.window(), shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->pos(), moved);
    EXPECT_EQ(window.find<QListWidget>("sidebar")->currentItem()->text(), "Main Settings");
    EXPECT_EQ(window.find<QLineEdit>("companyName")->text(), "Reloaded");
}

// A tab's fields are rebuilt from the loaded settings each time that tab is shown again. An edit
// therefore lasts while another tab is visited and then saved, but is lost once its own tab is
// shown again.
TEST(SettingsWindowShell, AnEditOutlivesAVisitElsewhereAndIsDroppedOnReturningToItsTab) {
    Window window;
    window.openDefaults();
    QTest::keyClicks(window.find<QLineEdit>("companyName"), " Labs");
    window.section("Nudge Settings");
    // Saving while another tab is shown still writes the edit made on the Main tab.
    window.save();
    EXPECT_EQ(window.saved().main().companyName, "Veltrane Labs");

    // Opening the defaults again starts a new session whose loaded name has no suffix.
    window.openDefaults();
    QTest::keyClicks(window.find<QLineEdit>("companyName"), " Labs");
    window.section("Nudge Settings");
    window.section("Main Settings");
    EXPECT_EQ(window.find<QLineEdit>("companyName")->text(), "Veltrane");
    window.save();
    EXPECT_EQ(window.saved().main().companyName, "Veltrane");
}

TEST(SettingsWindowShell, WhatIsBeingTypedWhenSaveIsPressedIsSaved) {
    Window window;
    window.openDefaults();
    auto* company = window.find<QLineEdit>("companyName");
    // The field keeps focus, so its typed text has not yet been committed by leaving it; the save
    // itself has to pick that text up.
    window.click(company);
    QTest::keyClick(company, Qt::Key_End);
    QTest::keyClicks(company, "!");
    ASSERT_TRUE(company->hasFocus());
    window.save();
    EXPECT_EQ(window.saved().main().companyName, "Veltrane!");
    EXPECT_FALSE(window.window()->isVisible());
    // A successful save prints one line naming the plist path it wrote.
    EXPECT_EQ(window.out.str(), "✅ Settings saved to plist at " + testing::userSettings + "\n");
}

TEST(SettingsWindowShell, InManagedModeTheSettingsAreReadOnlyButTheWindowCanBeExplored) {
    Window window;
    // Loading from the system-wide preferences path puts the window into managed mode.
    window.openDefaults("/Library/Preferences/com.dorvik.veltrane.settings.plist");
    EXPECT_FALSE(window.find<QPushButton>("saveSettings")->isEnabled());
    // Each visit checks that every checkbox, line edit and text view found in the window can only
    // be read, wherever the test has navigated to.
    const auto readOnly = [&](const char* tab) {
        for (auto* box : window.window()->findChildren<QCheckBox*>()) {
            EXPECT_FALSE(box->isEnabled()) << tab << " " << box->objectName().toStdString();
        }
        // The line edits inside the pickers are theirs, and the pickers are disabled.
        for (auto* field : window.window()->findChildren<QLineEdit*>()) {
            EXPECT_TRUE(field->isReadOnly() || !field->parentWidget()->isEnabled())
                << tab << " " << field->objectName().toStdString();
        }
        for (auto* view : window.window()->findChildren<QPlainTextEdit*>()) {
            EXPECT_TRUE(view->isReadOnly());
            // Read-only alone would still allow selecting text, so text interaction is turned off
            // completely.
            EXPECT_EQ(view->textInteractionFlags(), Qt::NoTextInteraction);
        }
        for (auto* button : window.find("contentArea")->findChildren<QPushButton*>()) {
            // In the content area the only button that stays enabled opens the wiki link.
            EXPECT_EQ(button->isEnabled(), button->objectName() == "openNudgeWiki")
                << tab << " " << button->text().toStdString();
        }
    };
    readOnly("Main");
    EXPECT_FALSE(window.find("enforceUpdateOnDay")->isEnabled());
    EXPECT_FALSE(window.find<QTimeEdit>("dailyRunTime")->isEnabled());
    // Read-only fields also drop click focus, so clicking them places no cursor.
    EXPECT_FALSE(window.find<QLineEdit>("companyName")->focusPolicy() & Qt::ClickFocus);
    // The info popover still opens in managed mode, since it only shows help text.
    window.click(window.find<QToolButton>("mainSettingsInfo"));
    auto* popover = window.find("mainSettingsInfoPopover");
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(popover->findChild<QLabel*>()->text().startsWith("How to Test Veltrane:\n\n"));
    popover->close();

    window.section("Nudge Settings");
    readOnly("Nudge");
    // The fourth segment shows the refresh-cycle stepper and not the blocked-application list. The
    // other segments are also checked, because each segment builds its own widgets.
    window.segment("nudgeSegments", 3);
    EXPECT_TRUE(window.shows(window.find("nudge_ux_elapsedRefreshCycle_display")));
    EXPECT_FALSE(window.shows(window.find("nudge_optional_blockedApplicationBundleIDs")));
    for (int segment : {2, 4}) {
        window.segment("nudgeSegments", segment);
        readOnly("Nudge segment");
    }
    window.section("Branding Settings");
    readOnly("Branding");
    window.section("Major Settings");
    readOnly("Major");

    // Calling the save directly changes nothing either.
    const auto before = testing::readText(
        window.mac.onHost("/Library/Preferences/com.dorvik.veltrane.settings.plist"));
    // click() runs the button's action without the pointer; because the button is disabled, the
    // plist on disk must stay byte for byte the same.
    window.find<QPushButton>("saveSettings")->click();
    EXPECT_EQ(testing::readText(
                  window.mac.onHost("/Library/Preferences/com.dorvik.veltrane.settings.plist")),
              before);

    // Opening the per-user defaults in the same window must switch editing back on, so managed
    // mode's disabling does not carry over.
    window.openDefaults();
    EXPECT_TRUE(window.find<QPushButton>("saveSettings")->isEnabled());
    EXPECT_TRUE(window.find<QCheckBox>("disableNotifications")->isEnabled());
    EXPECT_FALSE(window.find<QLineEdit>("companyName")->isReadOnly());
}

} // namespace
} // namespace veltrane::settings_window
