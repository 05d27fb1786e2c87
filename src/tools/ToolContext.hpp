#pragma once

#include "platform/Platform.hpp"
#include "settings/AppSettings.hpp"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace veltrane::tools {

// What the Settings window was presented with. Absent settings: the window has none.
struct PresentedSettings {
    std::optional<settings::AppSettings> settings;
    std::optional<std::string> loadedPlistPath; // a Mac path
    bool isEditable = false;                    // false in Managed Mode
};

// Everything the tools take from their host; every callable must be set. The host owns the
// Settings window's controls and the agent's collaborators; the tools never reach for them
// otherwise.
struct ToolContext {
    platform::Platform mac;
    // Where the tools print their result lines: the application's standard output.
    std::ostream& out;
    // The settings as the window's controls hold them at this moment, saved or not; none without
    // presented settings.
    std::function<std::optional<settings::AppSettings>()> collectSettings;
    std::function<PresentedSettings()> presented;
    // Posts an in-process notification, delivered before the call returns.
    std::function<void(std::string_view name)> post;
    // Starts a new instance of the application a few seconds from now.
    std::function<void()> relaunch;
    // Ends the application.
    std::function<void()> quit;
    std::function<void()> closeWindow;
    // The user-initiated application-update check, which shows its own result window.
    std::function<void()> checkForAppUpdates;
};

} // namespace veltrane::tools
