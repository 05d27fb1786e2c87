#pragma once

#include "agent/AgentServices.hpp"
#include "agent/AgentWindows.hpp"
#include "agent/ui/AboutWindow.hpp"
#include "agent/ui/SelfUpdateWindow.hpp"
#include "agent/ui/TermsOfServiceWindow.hpp"

#include <memory>

namespace veltrane::agent::ui {

// The agent's windows, each built on first use and kept for the life of the process.
class QtAgentWindows final : public AgentWindows {
public:
    QtAgentWindows(const platform::Platform& mac, PostNotification post)
        : mac_(mac), post_(std::move(post)) {}

    void setSettingsWindow(std::unique_ptr<SettingsWindowPresentation> settings) {
        settings_ = std::move(settings);
    }

    void showTermsOfService() override;
    void showTermsOfServiceAfterSelfUpdateResult() override;
    void showAbout() override;
    void presentSettings(const settings::LoadedSettings& loaded) override;
    void showSelfUpdateProgress() override;
    void showSelfUpdateResult(const engine::SelfUpdateResult& result, CheckStart start) override;
    void quit() override;

    // Null until first shown.
    TermsOfServiceWindow* termsOfService() const { return terms_.get(); }
    AboutWindow* about() const { return about_.get(); }
    SelfUpdateWindow* selfUpdate() const { return selfUpdate_.get(); }

private:
    TermsOfServiceWindow& termsOfServiceWindow();
    SelfUpdateWindow& selfUpdateWindow();

    const platform::Platform& mac_;
    PostNotification post_;
    std::unique_ptr<SettingsWindowPresentation> settings_;
    std::unique_ptr<TermsOfServiceWindow> terms_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<SelfUpdateWindow> selfUpdate_;
};

// Shows the window in front and activates the application.
void bringToFront(QWidget& window);

} // namespace veltrane::agent::ui
