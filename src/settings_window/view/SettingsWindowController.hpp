#pragma once

#include "platform/Platform.hpp"
#include "settings/SettingsLoader.hpp"
#include "settings_window/model/SettingsWindowModel.hpp"
#include "settings_window/view/SettingsTexts.hpp"
#include "settings_window/view/TabContext.hpp"
#include "settings_window/view/ToolSections.hpp"

#include <functional>
#include <iostream>
#include <memory>
#include <optional>

class QListWidget;
class QPushButton;
class QWidget;

namespace veltrane::settings_window {

// What the Settings window needs from the application around it.
struct SettingsWindowServices {
    platform::Platform mac;
    // Posts "triggerRunOnceAfterSettingsSave", after which the agent runs one check.
    std::function<void()> postRunOnceAfterSettingsSave;
    // Ends the application (after a save that hands it over to launchd).
    std::function<void()> terminateApp;
    ToolSectionFactories toolSections;
    std::ostream* out = &std::cout; // where a save reports, the application's standard output
};

// The one Settings window of the application: a sidebar of eight sections, the selected
// section's tab and a "Save Settings" button. The window is built on the first presentation and
// kept, with its size and position, for the next ones. Main thread only.
class SettingsWindowController {
public:
    explicit SettingsWindowController(SettingsWindowServices services);
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    // Shows freshly loaded settings: every tab built anew from them, the first section selected,
    // read-only when they were deployed by MDM or a package, the window brought to the front.
    void presentSettings(settings::LoadedSettings loaded);

    // None before the first presentation.
    QWidget* window() const { return window_.get(); }
    const SettingsWindowModel& model() const { return model_; }

private:
    void buildWindow();
    void placeWindow();
    void rebuildSettingsContent();
    void showSection(int index);
    QWidget* createTab(int index);
    void saveSettings();

    SettingsWindowServices services_;
    SettingsWindowModel model_;
    SettingsTexts texts_;
    std::unique_ptr<QWidget> window_;
    std::optional<TabContext> tab_;
    QListWidget* sidebar_ = nullptr;
    QWidget* contentArea_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

} // namespace veltrane::settings_window
