#include "agent/ui/MacOSUpdaterApp.hpp"

#include "engine/SelfUpdateCheck.hpp"

#include <iostream>

namespace veltrane::agent::ui {

MacOSUpdaterApp::MacOSUpdaterApp(const platform::Platform& mac,
                                 const AgentCollaborators& collaborators)
    : symbols_(mac), tray_(symbols_, [this](MenuAction action) { delegate_.perform(action); }),
      windows_(mac, notifications_.poster()),
      delegate_(mac, {loop_, background_, tray_, windows_}, notifications_, std::cout,
                [&mac] { return engine::checkForSelfUpdate(mac); }) {
    if (collaborators.makeSettingsWindow) {
        windows_.setSettingsWindow(collaborators.makeSettingsWindow(
            {mac,
             notifications_.poster(),
             [this] { windows_.quit(); },
             [this] { delegate_.checkForNewAppVersion(); },
             [this](bool held) { delegate_.holdScheduledWork(held); },
             {loop_, background_, mac.log}}));
    }
}

} // namespace veltrane::agent::ui
