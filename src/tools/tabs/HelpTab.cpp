#include "agent/LinkAddresses.hpp"
#include "engine/NotifierDialogs.hpp"
#include "settings_window/model/PresentedSettings.hpp"
#include "tools/tabs/TabBlocks.hpp"
#include "tools/tabs/ToolTabs.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrane::tools::tabs {

using settings_window::LocalizedText;
namespace {

// Names the support mailbox that the e-mail button opens.
constexpr LocalizedText supportDescription{
    "settings.help.support.description",
    "Have a question? Contact us via e-mail at support@dorvik.com or click the button below to "
    "open your mail client. We will do our best to respond within 24 business hours."};
static_assert(supportDescription.english.find(agent::supportMailbox) != std::string_view::npos);

// One section: a header, a description and a button.
struct HelpSection {
    LocalizedText header;
    HeaderWeight weight;
    LocalizedText description;
    LocalizedText button;
    const char* action;
    // Handed the token that keeps the button disabled while the action runs.
    void (*press)(ToolActions&, settings_window::InProgress);
    bool onlyWhileEditable;
};

const HelpSection sections[] = {
    {{"settings.help.nudgeManagement.header", "Nudge Management"},
     HeaderWeight::Semibold,
     {"settings.help.clearNudge.description",
      "If Nudge is on-screen, this will temporarily close Nudge until the next scheduled run or "
      "restart. This feature is hidden while in Managed Mode."},
     {"settings.help.clearNudgeButton", "Clear Nudge"},
     "clearNudge",
     [](ToolActions& actions, settings_window::InProgress running) {
         actions.maintenance.clearNudge(std::move(running));
     },
     false},
    {{"settings.help.appUpdates.header", "Check for Application Updates"},
     HeaderWeight::Semibold,
     {"settings.help.appUpdates.description", "Check for the latest version of Veltrane."},
     {"settings.help.checkForUpdatesButton", "Check for Veltrane Updates"},
     "checkForAppUpdates",
     [](ToolActions& actions, settings_window::InProgress) {
         actions.maintenance.checkForAppUpdates();
     },
     false},
    {{"settings.help.documentation.header", "Veltrane Documentation"},
     HeaderWeight::Bold,
     {"settings.help.documentation.description",
      "Anything and everything you need to learn about Veltrane is covered in detail at our "
      "documentation."},
     {"settings.help.documentation.openButton", "Open"},
     "openVeltraneDocumentation",
     [](ToolActions& actions, settings_window::InProgress) {
         engine::openPath(actions.context().mac, std::string(agent::documentationAddress));
     },
     false},
    {{"settings.help.reset.header", "Reset Veltrane Settings"},
     HeaderWeight::Semibold,
     {"settings.help.reset.description",
      "Erase all current settings and restore Veltrane to its default configuration."},
     {"settings.help.resetButton", "Reset"},
     "resetVeltraneSettingsTapped",
     [](ToolActions& actions, settings_window::InProgress) {
         actions.maintenance.resetVeltraneSettingsTapped();
     },
     true},
    {{"settings.help.uninstall.header", "Uninstall Veltrane"},
     HeaderWeight::Semibold,
     {"settings.help.uninstall.description", "Completely remove Veltrane from this Mac."},
     {"settings.help.uninstallButton", "Uninstall Veltrane"},
     "launchVeltraneUninstaller",
     [](ToolActions& actions, settings_window::InProgress running) {
         actions.uninstaller.launchVeltraneUninstaller(std::move(running));
     },
     false},
    {{"settings.help.support.header", "Questions"},
     HeaderWeight::Bold,
     supportDescription,
     {"settings.help.emailButton", "Email Dorvik"},
     "openSupportEmail",
     [](ToolActions& actions, settings_window::InProgress) {
         engine::openPath(actions.context().mac, std::string(agent::supportMailAddress));
     },
     false},
};

} // namespace

QWidget* createHelpTab(ToolActions& actions, const settings_window::SettingsTexts& text) {
    const bool editable = actions.context().presented().isEditable;
    QVBoxLayout* stack = nullptr;
    auto* root = scrollingTab(14, {24, 20, 24, 20}, stack);
    for (const auto& section : sections) {
        if (&section != &sections[0]) {
            stack->addWidget(separator(560));
        }
        stack->addWidget(header(text(section.header), section.weight));
        stack->addWidget(description(text(section.description)));
        auto* made = button(text(section.button), section.action,
                            [&actions, press = section.press](settings_window::InProgress running) {
                                press(actions, std::move(running));
                            });
        made->setEnabled(editable || !section.onlyWhileEditable);
        stack->addWidget(made);
    }
    return root;
}

} // namespace veltrane::tools::tabs
