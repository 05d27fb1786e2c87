#pragma once

#include "settings/AppSettings.hpp"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace veltrane::settings_window {

// What a tool tab of the sidebar may ask of the Settings window, at the moment it is built and
// later from its buttons.
struct ToolTabContext {
    bool editable = true;                       // false in Managed Mode
    std::optional<std::string> loadedPlistPath; // the Mac path of the settings shown
    // The settings as the window's controls hold them at the call, saved or not.
    std::function<std::optional<settings::AppSettings>()> collectSettings;
    QWidget* window = nullptr; // for sheets, alerts and panels
    std::function<void()> closeWindow;
};

// Builds a tool tab's root view; called every time its sidebar row is shown.
using ToolSectionFactory = std::function<QWidget*(const ToolTabContext&)>;

// The tool tabs come from the layer above the window; a row without a factory shows nothing.
struct ToolSectionFactories {
    ToolSectionFactory exportSettings = {};
    ToolSectionFactory commandLine = {};
    ToolSectionFactory extras = {};
    ToolSectionFactory help = {};
};

} // namespace veltrane::settings_window
