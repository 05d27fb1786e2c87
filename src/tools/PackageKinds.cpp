#include "tools/PackageKinds.hpp"

namespace veltrane::tools {

using settings_window::LocalizedText;
namespace {

constexpr LocalizedText generatePrompt{"settings.extras.panel.generate", "Generate"};

constexpr PackageSpec settingsPackage{
    .panelTitle = {"settings.export.panel.exportPKG.title", "Export as Installer Package"},
    .panelMessage = {"settings.export.panel.exportPKG.message",
                     "Choose where to save the installer package"},
    .panelPrompt = {"settings.extras.panel.export", "Export"},
    .proposedName = "Veltrane Settings.pkg",
    .workFolderPrefix = "veltrane-pkg-",
    .payloadFile = "Library/Preferences/com.dorvik.veltrane.settings.plist",
    .identifier = "com.dorvik.veltrane.settings",
    .errorDomain = "SettingsExport",
    .hasPostinstall = false,
    .utf8Failure = {},
    .successLine = "✅ PKG exported to ",
    .failureLine = "❌ Failed to export pkg: ",
};

constexpr PackageSpec launchAgentPackage{
    .panelTitle = {"settings.extras.panel.generateLaunchAgentPkg.title",
                   "Generate Launch Agent Package"},
    .panelMessage = {"settings.extras.panel.generateLaunchAgentPkg.message",
                     "Choose where to save the launch agent installer package"},
    .panelPrompt = generatePrompt,
    .proposedName = "Veltrane LaunchAgent.pkg",
    .workFolderPrefix = "veltrane-launchagent-",
    .payloadFile = "Library/LaunchAgents/com.dorvik.veltrane.plist",
    .identifier = "com.dorvik.veltrane.launchagent",
    .errorDomain = "LaunchAgentExport",
    .hasPostinstall = true,
    .utf8Failure = {"settings.export.error.utf8EncodeFailed",
                    "Failed to encode launch agent plist as UTF-8."},
    .successLine = "✅ Launch agent PKG exported to ",
    .failureLine = "❌ Failed to generate launch agent pkg: ",
};

constexpr PackageSpec headlessLaunchAgentPackage{
    .panelTitle = {"settings.extras.panel.generateHeadlessLaunchAgentPkg.title",
                   "Generate Headless Launch Agent Package"},
    .panelMessage = {"settings.extras.panel.generateHeadlessLaunchAgentPkg.message",
                     "Choose where to save the headless launch agent installer package"},
    .panelPrompt = generatePrompt,
    .proposedName = "Veltrane Headless LaunchAgent.pkg",
    .workFolderPrefix = "veltrane-headless-launchagent-",
    .payloadFile = "Library/LaunchAgents/com.dorvik.veltrane.headless.plist",
    .identifier = "com.dorvik.veltrane.launchagent.headless",
    .errorDomain = "HeadlessLaunchAgentExport",
    .hasPostinstall = true,
    .utf8Failure = {"settings.export.error.headlessUtf8EncodeFailed",
                    "Failed to encode headless launch agent plist as UTF-8."},
    .successLine = "✅ Headless launch agent PKG exported to ",
    .failureLine = "❌ Failed to generate headless launch agent pkg: ",
};

} // namespace

const PackageSpec& packageSpec(PackageKind kind) {
    switch (kind) {
    case PackageKind::Settings:
        return settingsPackage;
    case PackageKind::LaunchAgent:
        return launchAgentPackage;
    case PackageKind::HeadlessLaunchAgent:
        return headlessLaunchAgentPackage;
    }
    return settingsPackage;
}

} // namespace veltrane::tools
