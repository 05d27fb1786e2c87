#include "tools/MdmScriptsExport.hpp"

#include "settings_window/model/LocalizedText.hpp"
#include "tools/ArchiveExtraction.hpp"
#include "tools/BundleResources.hpp"
#include "tools/ExportAlerts.hpp"

namespace veltrane::tools {

using settings_window::AlertStyle;
using settings_window::FilePanel;
using settings_window::LocalizedText;
namespace {

constexpr std::string_view archiveName = "Veltrane MDM Scripts.zip";

constexpr LocalizedText panelTitle{"settings.extras.panel.chooseExportLocation.title",
                                   "Choose Export Location"};
constexpr LocalizedText panelMessage{
    "settings.extras.panel.chooseExportLocation.message",
    "Choose a folder to export the Veltrane MDM Scripts folder into:"};
constexpr LocalizedText panelPrompt{"settings.extras.panel.saveHere", "Save Here"};
constexpr LocalizedText missingTitle{"settings.extras.alert.scriptsNotFound.title",
                                     "Scripts Archive Not Found"};
constexpr LocalizedText missingBody{
    "settings.extras.alert.scriptsNotFound.body",
    "\"Veltrane MDM Scripts.zip\" could not be located in the app bundle's Resources folder."};
constexpr LocalizedText failedTitle{"settings.extras.alert.exportFailed.title", "Export Failed"};
constexpr LocalizedText failedBody{
    "settings.extras.alert.exportFailed.mdmScriptsBody",
    "The MDM Scripts archive could not be extracted (unzip exit code %d)."};

} // namespace

void MdmScriptsExport::exportMDMScripts(settings_window::InProgress running) {
    const settings::Localization texts(context_.mac);
    const auto archive = bundleResource(context_.mac, archiveName);
    if (!archive) {
        context_.mac.log.write("❌ Veltrane MDM Scripts.zip not found in app bundle Resources");
        prompts_.showAlert(
            {AlertStyle::Critical, localized(texts, missingTitle), localized(texts, missingBody)});
        return;
    }
    FilePanel panel{localized(texts, panelTitle), localized(texts, panelMessage),
                    localized(texts, panelPrompt), ""};
    panel.chooseFolder = true;
    prompts_.choosePath(panel, [this, archive = *archive, running](auto folder) {
        if (!folder) {
            return;
        }
        context_.offMainThread.run(
            [&mac = context_.mac, archive, folder = *folder] {
                return extractArchive(mac.paths.onHost(archive), mac.paths.onHost(folder),
                                      archivePassword(mac));
            },
            [this, folder = *folder, running](ExtractionStatus status) {
                showOutcome(folder, status);
            });
    });
}

void MdmScriptsExport::showOutcome(const std::string& folder, ExtractionStatus status) {
    const auto& mac = context_.mac;
    const settings::Localization texts(mac);
    if (status != ExtractionStatus::Extracted) {
        const auto code = std::to_string(exitCode(status));
        mac.log.write("❌ unzip exited with status " + code);
        prompts_.showAlert({AlertStyle::Critical, localized(texts, failedTitle),
                            localized(texts, failedBody, {code})});
        return;
    }
    const auto exported = folder + (folder.ends_with('/') ? "" : "/") + "Veltrane MDM Scripts";
    mac.log.write("✅ MDM Scripts exported to " + exported);
    prompts_.showAlert(exportSuccessAlert(exported));
}

} // namespace veltrane::tools
