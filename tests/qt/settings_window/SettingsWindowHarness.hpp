#pragma once

#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "settings/SettingsLoader.hpp"
#include "settings_window/model/SettingsIdentifiers.hpp"
#include "settings_window/view/SettingsWindowController.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <sstream>

// GoogleTest shows Qt's texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace veltrane::testing {

inline const std::string userSettings =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";

inline std::string displayName(std::string_view stepper) {
    return settings_window::displayIdentifier(stepper);
}

// The Settings window on a Mac of the test's choosing, with what it asks of the application
// recorded, and the moves of a user: clicks, typing and answers to its dialogs.
template <class Mac> class SettingsWindowHarness {
public:
    explicit SettingsWindowHarness(settings_window::MakeToolTabs tools = {})
        : controller_({{platform,
                        [this](std::string_view name) {
                            EXPECT_EQ(name, agent::triggerRunOnceAfterSettingsSave);
                            ++posts;
                        },
                        [this] { terminated = true; },
                        {}},
                       std::move(tools),
                       &out}) {}

    // Writes the settings at the path and presents them as the agent does, read afresh.
    void open(const settings::AppSettings& settings, const std::string& path = userSettings) {
        writeSettings(mac.onHost(path), settings);
        auto loaded = settings::AppSettingsLoader(platform).decodeSettingsPlist(path);
        controller_.presentSettings(std::get<settings::LoadedSettings>(std::move(loaded)));
        EXPECT_TRUE(QTest::qWaitForWindowActive(window()));
    }
    void openDefaults(const std::string& path = userSettings) {
        open(settings::defaultSettings(plist::Date{800'000'000}), path);
    }

    QWidget* window() const { return controller_.window(); }
    template <class Widget = QWidget> Widget* find(const char* name) const {
        auto* widget = window()->template findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    bool shows(const QWidget* widget) const { return widget->isVisibleTo(window()); }

    void section(int row) {
        auto* sidebar = find<QListWidget>("sidebar");
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualItemRect(sidebar->item(row)).center());
    }
    void segment(const char* bar, int index) {
        auto* segments = find<QTabBar>(bar);
        QTest::mouseClick(segments, Qt::LeftButton, {}, segments->tabRect(index).center());
    }
    // Near the left edge, where a check box's box is also when its row is wide.
    void click(QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {},
                          QPoint(std::min(8, widget->width() / 2), widget->height() / 2));
    }
    void save() { click(find<QPushButton>("saveSettings")); }

    // The dialog of that kind now open, once the events queued for it have run.
    template <class Dialog> Dialog* openDialog() const {
        QApplication::processEvents();
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }
    // Presses the dialog's button that carries the text.
    void press(QWidget* dialog, const QString& text) {
        for (auto* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->text() == text) {
                click(button);
                QApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    // Types the path of a file on this machine into the open panel and confirms it.
    void choose(const std::filesystem::path& file) {
        QPointer<QFileDialog> panel = openDialog<QFileDialog>();
        ASSERT_NE(panel, nullptr);
        auto* name = panel->template findChild<QLineEdit*>("fileNameEdit");
        name->setText(QString::fromStdString(file.string()));
        QTest::keyClick(name, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(!panel || !panel->isVisible()) << "the panel took no " << file.string();
    }

    settings::AppSettings saved(const std::string& path = userSettings) const {
        auto loaded = settings::AppSettingsLoader(platform).decodeSettingsPlist(path);
        return std::get<settings::LoadedSettings>(loaded).settings;
    }

    Mac mac;
    platform::Platform platform = mac.platform();
    int posts = 0;
    bool terminated = false;
    std::ostringstream out;

private:
    settings_window::SettingsWindowController controller_;
};

} // namespace veltrane::testing
