#include "tools/tabs/TabBlocks.hpp"
#include "tools/tabs/ToolTabs.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrane::tools::tabs {

using settings_window::LocalizedText;
namespace {

constexpr LocalizedText pppcHeader{"settings.extras.pppcHeader", "Veltrane PPPC Profiles"};
constexpr LocalizedText installNotifications{"settings.extras.installNotificationsProfile",
                                             "Install Notifications Profile"};
constexpr LocalizedText exportNotifications{"settings.extras.exportNotificationsProfile",
                                            "Export Notifications Profile"};
constexpr LocalizedText exportFull{"settings.extras.exportFullProfile", "Export Full Profile"};
constexpr LocalizedText pppcDescription{
    "settings.extras.pppcDescription",
    "For full functionality, deploy the Veltrane PPPC profile through your MDM. Installing the "
    "Full Profile ensures update notifications and enforcement work correctly. If you don’t use "
    "an MDM, Apple allows notification profiles to be installed manually on each Mac."};
constexpr LocalizedText launchAgentsHeader{"settings.extras.launchAgentsHeader",
                                           "System Launch Agents"};
constexpr LocalizedText launchAgentsDescription{
    "settings.extras.launchAgentsDescription",
    "Standard .pkg: Deploys a system-level Launch Agent to "
    "/Library/LaunchAgents/com.dorvik.veltrane.plist that ensures Veltrane will open "
    "automatically for new users, and stay open in the menubar full time.\n\n"
    "Headless .pkg: Deploys a system-level Launch Agent that runs a Veltrane Check for macOS "
    "Updates at the set Daily Run Time from Main Settings. The application will not be kept open "
    "full time in the menubar.\n\n"
    "Note: Veltrane must be installed in the same location specified when the Launch Agents were "
    "created."};
constexpr LocalizedText exportStandard{"settings.extras.exportStandardPkg", "Export Standard .pkg"};
constexpr LocalizedText exportHeadless{"settings.extras.exportHeadlessPkg", "Export Headless .pkg"};
constexpr LocalizedText mdmScriptsHeader{"settings.extras.mdmScriptsHeader",
                                         "Additional MDM Scripts"};
constexpr LocalizedText exportMdmScripts{"settings.extras.exportMDMScripts", "Export MDM Scripts"};
constexpr LocalizedText mdmScriptsDescription{
    "settings.extras.mdmScriptsDescription",
    "If you are utilizing an MDM solution such as Jamf Pro, Addigy, or Mosyle, Veltrane provides "
    "additional extension attributes and scripts for extended functionality."};

} // namespace

QWidget* createExtrasTab(ToolActions& actions, const settings_window::SettingsTexts& text) {
    QVBoxLayout* stack = nullptr;
    auto* root = scrollingTab(20, {20, 20, 20, 20}, stack);

    stack->addWidget(header(text(pppcHeader), HeaderWeight::Semibold));
    stack->addLayout(buttonRow({
        button(text(installNotifications), "installNotificationsProfile",
               [&actions] { actions.profiles.installNotificationsProfile(); }),
        button(text(exportNotifications), "exportNotificationsProfile",
               [&actions] { actions.profiles.exportNotificationsProfile(); }),
        button(text(exportFull), "exportVeltraneProfile",
               [&actions] { actions.profiles.exportVeltraneProfile(); }),
    }));
    stack->addWidget(description(text(pppcDescription)));
    stack->addWidget(separator(520));

    stack->addWidget(header(text(launchAgentsHeader), HeaderWeight::Semibold));
    stack->addWidget(description(text(launchAgentsDescription)));
    stack->addLayout(buttonRow({
        button(text(exportStandard), "generateLaunchAgentPKG",
               [&actions](settings_window::InProgress running) {
                   actions.exports.generateLaunchAgentPKG(std::move(running));
               }),
        button(text(exportHeadless), "generateHeadlessLaunchAgentPKG",
               [&actions](settings_window::InProgress running) {
                   actions.exports.generateHeadlessLaunchAgentPKG(std::move(running));
               }),
    }));
    stack->addWidget(separator(520));

    stack->addWidget(header(text(mdmScriptsHeader), HeaderWeight::Semibold));
    stack->addWidget(button(text(exportMdmScripts), "exportMDMScripts",
                            [&actions](settings_window::InProgress running) {
                                actions.mdmScripts.exportMDMScripts(std::move(running));
                            }));
    stack->addWidget(description(text(mdmScriptsDescription)));
    return root;
}

} // namespace veltrane::tools::tabs
