#pragma once

#include "agent/AgentServices.hpp"
#include "platform/PlatformFwd.hpp"
#include "settings/SettingsTree.hpp"
#include "settings_window/model/SettingsWindowModel.hpp"
#include "settings_window/view/DialogPrompts.hpp"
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
    // The agent's Platform (it must outlive the window), its in-process notifications (a save and
    // a reset post "triggerRunOnceAfterSettingsSave", after which it runs one check), its quit
    // (after a save that hands it over to launchd, and after a reset) and its own update check.
    // A callable not handed in does nothing.
    agent::AgentServices agent;
    // None: the four tool sections show nothing.
    MakeToolTabs toolTabs = {};
    std::ostream* out = &std::cout; // where a save reports, the application's standard output
};

// The one Settings window of the application: a sidebar of eight sections, the selected
// section's tab and a "Save Settings" button. The window is built on the first presentation and
// kept, with its size and position, for the next ones. Main thread only.
class SettingsWindowController final : public agent::SettingsWindowPresentation {
public:
    explicit SettingsWindowController(SettingsWindowServices services);
    ~SettingsWindowController() override;
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    // Shows freshly loaded settings: every tab built anew from them, the first section selected,
    // read-only when they were deployed by MDM or a package, the window brought to the front.
    void presentSettings(const settings::LoadedSettings& loaded) override;

    // None before the first presentation.
    QWidget* window() const { return window_.get(); }
    const SettingsWindowModel& model() const { return model_; }

private:
    void buildWindow();
    void placeWindow();
    void rebuildSettingsContent();
    void showSection(int index);
    QWidget* createTab(int index);
    void followVisualOrder(QWidget* tab);
    void saveSettings();
    ToolTabContext toolTabContext();

    SettingsWindowServices services_;
    SettingsWindowModel model_;
    SettingsTexts texts_;
    std::unique_ptr<QWidget> window_;
    std::optional<TabContext> tab_;
    std::optional<DialogPrompts> prompts_;
    std::unique_ptr<ToolTabs> toolTabs_; // before the window goes: its runs may still alert
    QListWidget* sidebar_ = nullptr;
    QWidget* contentArea_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    // Counts the presentations, so that a save knows the one it was made from.
    int presentation_ = 0;
};

} // namespace veltrane::settings_window
