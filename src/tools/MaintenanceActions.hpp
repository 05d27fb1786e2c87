#pragma once

#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/ToolTabContext.hpp"

#include <string>
#include <vector>

namespace veltrane::tools {

// The Help tab's maintenance buttons: Clear Nudge, the application-update check and the reset of
// the settings to their defaults.
class MaintenanceActions {
public:
    MaintenanceActions(const settings_window::ToolTabContext& context,
                       settings_window::Prompts& prompts)
        : context_(context), prompts_(prompts) {}

    // Stops Nudge and unloads its LaunchAgent for the user the application runs as, off the main
    // thread; says so whatever the tools answered, and what failed when one could not run.
    void clearNudge(settings_window::InProgress running = {});
    void checkForAppUpdates();
    // Asks first; does nothing in Managed Mode or without a loaded settings file.
    void resetVeltraneSettingsTapped();
    // Replaces the settings file at `path` (a Mac path) with the defaults, then hands over to a
    // new instance and, once the per-user LaunchAgent is gone (off the main thread), ends this
    // one 0.3 s later.
    void performReset(const std::string& path);

private:
    void showNudgeCleared(const std::vector<std::string>& failures);
    void showResetFailed(const std::optional<std::string>& error);

    const settings_window::ToolTabContext& context_;
    settings_window::Prompts& prompts_;
};

} // namespace veltrane::tools
