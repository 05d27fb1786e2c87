#pragma once

#include "agent/SelfUpdateTexts.hpp"
#include "engine/SelfUpdateCheck.hpp"
#include "settings/SettingsTree.hpp"

namespace veltrane::agent {

// The agent's windows and the application itself, as the window side shows and ends them. Each
// window shown is made key, brought to the front and the application activated. Main thread only.
class AgentWindows {
public:
    virtual ~AgentWindows() = default;
    virtual void showTermsOfService() = 0;
    // The same at the end of the first launch's silent update check: while the result window it
    // opened is shown, that stays in front, and the Terms of Service follow when it closes.
    virtual void showTermsOfServiceAfterSelfUpdateResult() = 0;
    // Rebuilt afresh at every opening.
    virtual void showAbout() = 0;
    virtual void presentSettings(const settings::LoadedSettings& loaded) = 0;
    // The result window of the application's own update check: while it runs, then its result.
    virtual void showSelfUpdateProgress() = 0;
    virtual void showSelfUpdateResult(const engine::SelfUpdateResult& result, CheckStart start) = 0;
    // Ends the event loop.
    virtual void quit() = 0;
};

} // namespace veltrane::agent
