#include "agent/ui/StatusQMenu.hpp"
#include "agent/ui/SymbolImages.hpp"
#include "agent/ui/TrayStatusItem.hpp"
#include "qt/agent/UiMac.hpp"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidgetAction>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace veltrane::agent::ui {
namespace {

using testing::InProcessMac;

std::vector<MenuItem> pendingUpdateMenu(const platform::Platform& mac) {
    RuntimeStatus runtime;
    runtime.updateAvailable = true;
    runtime.updateVersion = "15.2";
    runtime.daysRemaining = 4;
    runtime.scheduledRunsDisabledUntil = "July 9, 2026";
    return buildStatusMenu(
               {plist_status::Ok{}, true, std::nullopt, runtime, SkipMatch{"15.2", "15.2"}},
               settings::Localization(mac))
        .items;
}

TEST(StatusQMenu, DrawsTheModelsItemsWithTheirStatesAndShortcuts) {
    InProcessMac mac;
    std::vector<MenuAction> triggered;
    const std::unique_ptr<QMenu> menu(
        buildStatusQMenu(pendingUpdateMenu(mac.platform()),
                         [&](MenuAction action) { triggered.push_back(action); }));
    struct Row {
        std::string title;
        bool separator, enabled, gray;
    };
    std::vector<Row> rows;
    for (auto* action : menu->actions()) {
        rows.push_back({action->text().toStdString(), action->isSeparator(), action->isEnabled(),
                        action->property(grayItemProperty).toBool()});
    }
    const std::vector<std::tuple<std::string, bool, bool, bool>> expected = {
        {"15.2 Update is Available", false, true, false},
        {"Skipping macOS Version 15.2", false, false, true},
        {"", true, true, false},
        {"Disabled until July 9, 2026", false, false, false},
        {"", true, true, false},
        {"Check for macOS Updates...", false, true, false},
        {"Settings…", false, true, false},
        {"", true, true, false},
        {"About", false, true, false},
        {"", true, true, false},
        {"Quit", false, true, false},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& [title, separator, enabled, gray] = expected[i];
        EXPECT_EQ(rows[i].title, title);
        EXPECT_EQ(rows[i].separator, separator);
        EXPECT_EQ(rows[i].separator || rows[i].enabled, separator || enabled);
        EXPECT_EQ(rows[i].gray, gray);
    }
    // The gray item is drawn by a label of its own, which the style does not dim.
    EXPECT_NE(qobject_cast<QWidgetAction*>(menu->actions()[1]), nullptr);
    EXPECT_EQ(menu->actions().back()->shortcut(), QKeySequence());

    menu->actions()[0]->trigger();
    menu->actions()[5]->trigger();
    menu->actions().back()->trigger();
    EXPECT_EQ(triggered,
              (std::vector{MenuAction::openSoftwareUpdate, MenuAction::runNow, MenuAction::quit}));

    menu->popup({0, 0});
    testing::saveScreenshot(*menu, "status-menu-update-pending");
}

TEST(StatusQMenu, TheErrorAndWelcomeMenusQuitWithCommandQ) {
    InProcessMac mac;
    const auto items =
        buildStatusMenu({plist_status::NotFound{}}, settings::Localization(mac.platform())).items;
    const std::unique_ptr<QMenu> menu(buildStatusQMenu(items, [](MenuAction) {}));
    EXPECT_EQ(menu->actions().back()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(menu->actions().front()->isEnabled());
}

// What the menu shows and a screen reader says for each of its items.
std::vector<std::string> shownTitles(QMenu& menu) {
    std::vector<std::string> titles;
    auto* shown = QAccessible::queryAccessibleInterface(&menu);
    for (int i = 0; i < shown->childCount(); ++i) {
        titles.push_back(shown->child(i)->text(QAccessible::Name).toStdString());
    }
    return titles;
}

TEST(StatusQMenu, TitlesFromDataShowTheirAmpersands) {
    InProcessMac mac;
    const auto platform = mac.platform();
    const settings::Localization texts(platform);
    RuntimeStatus pending;
    pending.updateAvailable = true;
    pending.updateVersion = "15.2 & 15.3";
    RuntimeStatus major = pending;
    major.currentMode = "major";
    major.majorReleaseName = "Sequoia & Co";
    const struct {
        const char* name;
        StatusMenuInputs inputs;
    } cases[] = {
        {"the company name", {plist_status::Ok{}, true, "Acme & Co", {}, std::nullopt}},
        {"a version and its skip",
         {plist_status::Ok{}, true, std::nullopt, pending, SkipMatch{"15.2 & 15.3", "&15.2"}}},
        {"a release name", {plist_status::Ok{}, true, std::nullopt, major, std::nullopt}},
        {"a path", {plist_status::DecodeFailed{"/Users/alice/R&D/settings.plist"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = buildStatusMenu(c.inputs, texts).items;
        const std::unique_ptr<QMenu> menu(buildStatusQMenu(items, [](MenuAction) {}));
        std::vector<std::string> titles;
        for (const auto& item : items) {
            titles.push_back(item.title);
        }
        EXPECT_EQ(shownTitles(*menu), titles);
        EXPECT_TRUE(std::ranges::any_of(
            titles, [](const std::string& title) { return title.find('&') != title.npos; }));
        menu->popup({0, 0});
        testing::saveScreenshot(*menu, std::string("status-menu-ampersand-") + c.name);
    }
}

// A tray icon over the bundle's own drawings.
struct Tray {
    Tray() { testing::copyResources(mac); }
    InProcessMac mac;
    platform::Platform platform = mac.platform();
    SymbolImages symbols{platform};
    TrayStatusItem item{symbols, [](MenuAction) {}};
};

TEST(TrayStatusItem, AnOpenMenuIsReplacedOnlyOnceItCloses) {
    Tray tray;
    auto& item = tray.item;
    item.attachMenu({disabledItem("first")});
    QMenu* first = item.menu();
    first->popup({0, 0});
    ASSERT_TRUE(first->isVisible());
    item.attachMenu({disabledItem("second")});
    item.detachMenu();
    item.attachMenu({disabledItem("third")});
    EXPECT_EQ(item.menu(), first);
    first->hide();
    QApplication::processEvents();
    ASSERT_NE(item.menu(), nullptr);
    EXPECT_EQ(item.menu()->actions().front()->text(), "third");
    item.detachMenu();
    EXPECT_EQ(item.menu(), nullptr);
}

TEST(TrayStatusItem, TheTitleIsABadgeAndPartOfTheTooltip) {
    Tray tray;
    auto& item = tray.item;
    item.showButton(
        {StatusImage{"exclamationmark.triangle.fill", "Update Available"}, " +4", Tint::none});
    EXPECT_EQ(item.trayIcon().toolTip(), "Update Available +4");
    const auto badged = item.trayIcon().icon().pixmap(64, 64).toImage();
    item.showButton(
        {StatusImage{"exclamationmark.triangle.fill", "Update Available"}, "", Tint::none});
    EXPECT_EQ(item.trayIcon().toolTip(), "Update Available");
    EXPECT_NE(badged, item.trayIcon().icon().pixmap(64, 64).toImage());
}

} // namespace
} // namespace veltrane::agent::ui
