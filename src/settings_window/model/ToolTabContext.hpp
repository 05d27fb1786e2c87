#pragma once

#include "agent/Notifications.hpp"
#include "agent/OffMainThread.hpp"
#include "platform/Platform.hpp"
#include "settings/SettingsTree.hpp"

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace veltrane::settings_window {

// What the Settings window was presented with (PresentedSettings.hpp).
struct PresentedSettings;

// What the tool tabs, which the layer above builds, take from the Settings window and the
// application around it; every callable is set. The tools reach for nothing else.
struct ToolTabContext {
    platform::Platform mac;
    // Where the tools print their result lines: the application's standard output.
    std::ostream& out;
    // The settings as the window's controls hold them at this moment, saved or not; none without
    // presented settings.
    std::function<std::optional<settings::AppSettings>()> collectSettings;
    std::function<PresentedSettings()> presented;
    // Posts one of the agent's in-process notifications, delivered before the call returns.
    agent::PostNotification post;
    // Starts a new instance of the application a few seconds from now.
    std::function<void()> relaunch;
    // Ends the application.
    std::function<void()> quit;
    std::function<void()> closeWindow;
    // The user-initiated check of the application's own updates, with its result window.
    std::function<void()> checkForAppUpdates;
    // Holds the agent's timers and syncs back (true) while root's uninstaller run may remove
    // what they would write again; false lets them go on.
    std::function<void(bool)> holdScheduledWork;
    // Where the tools run what waits on a child or a file: never on the main thread.
    agent::OffMainThread offMainThread;
};

} // namespace veltrane::settings_window
