#pragma once

#include "settings/AppSettings.hpp"

#include <optional>
#include <string>

namespace veltrane::settings_window {

// What the Settings window was presented with. Absent settings: the window has none.
struct PresentedSettings {
    std::optional<settings::AppSettings> settings;
    std::optional<std::string> loadedPlistPath; // a Mac path
    bool isEditable = false;                    // false in Managed Mode
};

} // namespace veltrane::settings_window
