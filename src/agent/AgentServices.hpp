#pragma once

#include "agent/Notifications.hpp"
#include "agent/OffMainThread.hpp"
#include "platform/PlatformFwd.hpp"
#include "settings/SettingsTree.hpp"

#include <functional>
#include <memory>

namespace veltrane::agent {

// What the agent lends the windows built above it: the Settings window and its tools.
struct AgentServices {
    const platform::Platform& mac;
    PostNotification post;
    // Ends the agent, as its Quit does.
    std::function<void()> quit;
    // The user-initiated check of the application's own updates, with its result window.
    std::function<void()> checkForNewAppVersion;
    // Holds the agent's timers and syncs back (true), or lets them go on (false).
    std::function<void(bool)> holdScheduledWork;
    // The agent's main loop and background, for the windows' work that waits.
    OffMainThread offMainThread;
};

// How the agent shows the Settings window; the window itself lives above the agent.
class SettingsWindowPresentation {
public:
    virtual ~SettingsWindowPresentation() = default;
    // Shows the settings just loaded, brings the window to the front and activates the app.
    virtual void presentSettings(const settings::LoadedSettings& loaded) = 0;
};

// The parts of the agent that the composition root supplies.
struct AgentCollaborators {
    // None: the menu's Settings item only logs.
    std::function<std::unique_ptr<SettingsWindowPresentation>(const AgentServices&)>
        makeSettingsWindow;
};

} // namespace veltrane::agent
