#pragma once

#include "settings_window/view/SettingsTexts.hpp"
#include "settings_window/view/ToolSections.hpp"
#include "tools/ToolActions.hpp"

#include <memory>

class QWidget;

// The four tool tabs of the Settings window. Each call builds a new tab, whose buttons start the
// actions; Managed Mode (the presented settings not editable) disables exactly "Export as
// .plist…", "Export as .pkg…" and "Reset". The actions must outlive the tab.
namespace veltrane::tools::tabs {

QWidget* createExportTab(ToolActions& actions, const settings_window::SettingsTexts& text);
QWidget* createCommandLineTab(const settings_window::SettingsTexts& text);
QWidget* createExtrasTab(ToolActions& actions, const settings_window::SettingsTexts& text);
QWidget* createHelpTab(ToolActions& actions, const settings_window::SettingsTexts& text);

// The tool tabs as the Settings window hosts them, over one set of actions that lives as long
// as the window.
std::unique_ptr<settings_window::ToolTabs>
makeToolTabs(const settings_window::ToolTabContext& context, settings_window::Prompts& prompts);

} // namespace veltrane::tools::tabs
