#pragma once

#include "plist/Codec.hpp"
#include "qtkit/QtPatience.hpp"
#include "qtkit/WindowThreads.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "settings/SettingsLoader.hpp"
#include "settings_window/model/SettingsIdentifiers.hpp"
#include "settings_window/view/SettingsWindowController.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/ShortTimeLimits.hpp"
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
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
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
    // Ends what runs off the main thread, and closes the dialogs left open, so that none is
    // found by the next test.
    ~SettingsWindowHarness() {
        threads.finish();
        std::vector<QPointer<QWidget>> dialogs;
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (widget != window() && qobject_cast<QDialog*>(widget)) {
                dialogs.emplace_back(widget);
            }
        }
        for (const auto& dialog : dialogs) {
            delete dialog.data(); // gone already when it was another's child
        }
    }
    SettingsWindowHarness(const SettingsWindowHarness&) = delete;
    SettingsWindowHarness& operator=(const SettingsWindowHarness&) = delete;

    explicit SettingsWindowHarness(settings_window::MakeToolTabs tools = {})
        : controller_({{platform,
                        [this](std::string_view name) {
                            EXPECT_EQ(name, agent::triggerRunOnceAfterSettingsSave);
                            ++posts;
                        },
                        [this] { ++quits; }, [this] { ++updateChecks; },
                        [this](bool held) { holdScheduledWork(held); },
                        threads.offMainThread(platform.log)},
                       std::move(tools),
                       &out}) {}

    // Writes the settings at the path and presents them as the agent does, read afresh.
    void open(const settings::AppSettings& settings, const std::string& path = userSettings) {
        writeSettings(mac.onHost(path), settings);
        auto loaded = settings::AppSettingsLoader(platform).decodeSettingsPlist(path);
        controller_.presentSettings(std::get<settings::LoadedSettings>(std::move(loaded)));
        EXPECT_TRUE(QTest::qWaitForWindowActive(window(), qtPatience));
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

    // Shows the sidebar's section of that title, as the sidebar shows it; the area that holds
    // its tab.
    QWidget* section(const QString& title) {
        auto* sidebar = find<QListWidget>("sidebar");
        const auto items = sidebar->findItems(title, Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1) << title.toStdString();
        if (items.size() != 1) {
            return nullptr;
        }
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualItemRect(items.front()).center());
        return find("contentArea");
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
    // Presses Save and lets what it runs off the main thread end.
    void save() {
        click(find<QPushButton>("saveSettings"));
        threads.finish();
    }

    // The dialog of that kind (and name, when one is given) now open, once the events queued
    // for it have run.
    template <class Dialog> Dialog* openDialog(const char* name = nullptr) const {
        QApplication::processEvents();
        for (auto* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<Dialog*>(widget);
                dialog && dialog->isVisible() && (!name || dialog->objectName() == name)) {
                return dialog;
            }
        }
        return nullptr;
    }
    // The same once it is shown, which a tool's run may take a while to get to on a busy
    // machine; null after the tests' patience.
    template <class Dialog> Dialog* dialogOnceShown(const char* name = nullptr) const {
        Dialog* shown = nullptr;
        const auto isShown = [&] {
            shown = openDialog<Dialog>(name);
            return shown != nullptr;
        };
        return QTest::qWaitFor(isShown, qtPatience) ? shown : nullptr;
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
    // Types the path of a file or folder on this machine into the open or save panel, titled so
    // when a title is given, and confirms it.
    void choose(const std::filesystem::path& file, const std::optional<QString>& title = {}) {
        QPointer<QFileDialog> panel = dialogOnceShown<QFileDialog>("filePanel");
        ASSERT_NE(panel, nullptr);
        if (title) {
            EXPECT_EQ(panel->windowTitle(), *title);
        }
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
    // Lowered by a test of a hanging tool, so that the tool is stopped soon; the tools keep their
    // own limits otherwise.
    ShortTimeLimits limits{mac.platform().processes, std::chrono::hours(1)};
    platform::Platform platform = limits.on(mac.platform());
    WindowThreads threads;
    int posts = 0;
    int quits = 0;
    int updateChecks = 0;
    // What the agent's hold of its scheduled work is told.
    std::function<void(bool)> holdScheduledWork = [](bool) {};
    std::ostringstream out;

private:
    settings_window::SettingsWindowController controller_;
};

} // namespace veltrane::testing
