#include "tools/ExportActions.hpp"

#include "settings/AppSettings.hpp"
#include "settings/ResourcePaths.hpp"
#include "settings_window/model/PresentedSettings.hpp"
#include "tools/ExportAlerts.hpp"
#include "tools/SettingsExport.hpp"

namespace veltrane::tools {

using settings_window::FilePanel;
using settings_window::LocalizedText;
namespace {

constexpr LocalizedText exportSettingsTitle{"settings.export.panel.exportSettings.title",
                                            "Export Settings"};
constexpr LocalizedText exportSettingsMessage{"settings.export.panel.exportSettings.message",
                                              "Choose where to save the settings file"};
constexpr LocalizedText exportPrompt{"settings.extras.panel.export", "Export"};

// The headless package's run time when the presented settings have no valid one.
constexpr settings::DailyRunTime fallbackRunTime{9, 0};

} // namespace

void ExportActions::exportSettings() {
    auto collected = context_.collectSettings();
    if (!collected) {
        return;
    }
    const settings::Localization texts(context_.mac);
    const FilePanel panel{localized(texts, exportSettingsTitle),
                          localized(texts, exportSettingsMessage), localized(texts, exportPrompt),
                          "com.dorvik.veltrane.settings.plist"};
    prompts_.choosePath(panel, [this, settings = std::move(*collected)](auto path) {
        if (!path) {
            return;
        }
        const auto written = writeSettingsExport(context_.mac.paths, settings, *path);
        if (!written) {
            context_.out << "❌ Failed to export settings: " << written.error().message << '\n';
            prompts_.showAlert(exportFailureAlert(written.error().message));
            return;
        }
        context_.out << "✅ Settings exported to " << *path << '\n';
        prompts_.showAlert(exportSuccessAlert(*path));
    });
}

void ExportActions::exportAsPKG(settings_window::InProgress running) {
    auto collected = context_.collectSettings();
    if (!collected) {
        return;
    }
    exportPackage(
        PackageKind::Settings,
        [settings = std::move(*collected)](const PackageBuilder& builder, auto output) {
            return builder.buildSettingsPackage(settings, output);
        },
        std::move(running));
}

void ExportActions::generateLaunchAgentPKG(settings_window::InProgress running) {
    exportPackage(
        PackageKind::LaunchAgent,
        [](const PackageBuilder& builder, auto output) {
            return builder.buildLaunchAgentPackage(output);
        },
        std::move(running));
}

void ExportActions::generateHeadlessLaunchAgentPKG(settings_window::InProgress running) {
    // The time of the settings the window was presented with, not of its time picker.
    const auto presented = context_.presented().settings;
    const auto time =
        presented ? settings::parseDailyRunTime(presented->Main_Settings).value_or(fallbackRunTime)
                  : fallbackRunTime;
    exportPackage(
        PackageKind::HeadlessLaunchAgent,
        [time](const PackageBuilder& builder, auto output) {
            return builder.buildHeadlessLaunchAgentPackage(time.hour, time.minute, output);
        },
        std::move(running));
}

void ExportActions::exportPackage(PackageKind kind, Build build,
                                  settings_window::InProgress running) {
    const auto& spec = packageSpec(kind);
    const settings::Localization texts(context_.mac);
    const FilePanel panel{localized(texts, spec.panelTitle), localized(texts, spec.panelMessage),
                          localized(texts, spec.panelPrompt), std::string(spec.proposedName)};
    prompts_.choosePath(
        panel, [this, &spec, build = std::move(build), running = std::move(running)](auto path) {
            if (!path) {
                return;
            }
            const auto tell = [this, &spec, output = *path,
                               running](const std::optional<PackageError>& failure) {
                if (failure) {
                    context_.out << spec.failureLine << failure->message << '\n';
                    prompts_.showAlert(exportFailureAlert(failure->message));
                    return;
                }
                prompts_.showAlert(exportSuccessAlert(output));
            };
            context_.offMainThread.run(
                [this, build, output = *path] {
                    return build(PackageBuilder(context_.mac, context_.out), output);
                },
                tell,
                [tell](const Error& error) {
                    tell(PackageError{"", 0, error.message});
                });
        });
}

} // namespace veltrane::tools
