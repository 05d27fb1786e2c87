#pragma once

#include "agent/OffMainThread.hpp"
#include "platform/PlatformFwd.hpp"
#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/SettingsWindowModel.hpp"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace veltrane::settings_window {

// What a save asks of the window and the application around it. Everything runs on the main
// thread.
struct SaveHandlers {
    // Where the LaunchAgent's tools run.
    agent::OffMainThread offMainThread;
    // Runs the work on the main thread after the delay, and never before the current event has
    // been handled.
    std::function<void(std::chrono::milliseconds, std::function<void()>)> runLater;
    // Posts "triggerRunOnceAfterSettingsSave", which starts one check in the agent.
    std::function<void()> postRunOnceAfterSettingsSave;
    // Closes the window the save was made from, and none presented since.
    std::function<void()> closeWindow;
    std::function<void()> terminateApp;
    // A critical alert with one "OK" button.
    std::function<void(const std::string& title, const std::string& text)> showFailure;
    std::ostream& out; // the application's standard output
};

// The Save button: writes the settings the controls hold to the file they were loaded from,
// asks for a check when the grace-period or the Major Mode switch changed (one notification
// each, queued, the grace period's first), keeps the per-user LaunchAgent in step with its
// switch off the main thread, then closes the window and, when that switch changed, hands the
// application over to launchd (switched on: quits, but only once the LaunchAgent is really
// installed) or to a new instance (switched off: starts the relaunch, before the LaunchAgent's
// bootout, and quits once it is on its way, whoever started it). The save is in progress until the
// window closes. A failed write leaves the file, the window, the LaunchAgent and the agent as they
// were and says why. Does nothing in Managed Mode or before the window was presented.
void saveSettings(const SettingsWindowModel& model, const platform::Platform& mac,
                  const SaveHandlers& handlers, InProgress running = {});

} // namespace veltrane::settings_window
