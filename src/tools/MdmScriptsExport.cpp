#include "tools/MdmScriptsExport.hpp"

#include "platform/WorkFolder.hpp"
#include "settings_window/model/LocalizedText.hpp"
#include "tools/ArchiveExtraction.hpp"
#include "tools/BundleResources.hpp"
#include "tools/ExportAlerts.hpp"
#include "tools/ExportFolders.hpp"
#include "tools/HostFiles.hpp"

#include <fcntl.h>
#include <sys/stat.h>

namespace veltrane::tools {

using settings_window::AlertStyle;
using settings_window::FilePanel;
using settings_window::LocalizedText;

// What an export into a chosen folder came to, worked out off the main thread.
struct MdmScriptsOutcome {
    std::string exported;
    std::optional<std::string> refusal; // the destination or the putting in place refused
    ExtractionStatus status = ExtractionStatus::Extracted;
};

namespace {

constexpr std::string_view archiveName = "Veltrane MDM Scripts.zip";
constexpr std::string_view exportedName = "Veltrane MDM Scripts";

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

// Why the scripts may not replace what is already at the destination in the chosen folder; none
// when nothing is there, or a folder that only the acting user and root can change.
std::optional<std::string> refusalOfExistingFolder(const platform::Platform& mac,
                                                   const platform::Folder& chosen) {
    const std::string name(exportedName);
    const auto destination = chosen.file(name).shown;
    struct stat existing {};
    if (::fstatat(chosen.descriptor(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    if (S_ISLNK(existing.st_mode)) {
        return destination + " is a symbolic link; the scripts were not exported through it.";
    }
    if (!S_ISDIR(existing.st_mode)) {
        return destination + " is not a folder; the scripts were not exported.";
    }
    if (const auto why = changeableByOthers(existing, actingUser(mac))) {
        return destination + " " + std::string(*why) + "; the scripts were not exported into it.";
    }
    return std::nullopt;
}

MdmScriptsOutcome exportInto(const platform::Platform& mac, const std::string& archive,
                             const std::string& folder) {
    MdmScriptsOutcome outcome;
    outcome.exported = folder + (folder.ends_with('/') ? "" : "/") + std::string(exportedName);
    // Root runs these scripts: whoever could change the chosen folder or one above it could put
    // scripts of their own in place of the export, now or later.
    auto chosen = openFolderOnlyTheUserCanChange(mac, folder);
    if (!chosen) {
        outcome.refusal = chosen.error().message + "; the scripts were not exported.";
        return outcome;
    }
    outcome.refusal = refusalOfExistingFolder(mac, *chosen);
    if (outcome.refusal) {
        return outcome;
    }
    // Built where nobody else can reach, then put in place whole: a failure leaves the earlier
    // export as it was.
    auto work = platform::WorkFolder::create(std::move(*chosen), ".Veltrane MDM Scripts-");
    if (!work) {
        outcome.refusal = work.error().message;
        return outcome;
    }
    outcome.status =
        extractArchive(mac.paths.onHost(archive), work->folder(), archivePassword(mac));
    if (outcome.status != ExtractionStatus::Extracted) {
        return outcome;
    }
    if (auto placed = replaceFolder(work->folder(), std::string(exportedName), work->parent(),
                                    "earlier export");
        !placed) {
        outcome.refusal = placed.error().message;
    }
    return outcome;
}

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
                return exportInto(mac, archive, folder);
            },
            [this, running](const MdmScriptsOutcome& outcome) { showOutcome(outcome); },
            [this, running](const Error& error) {
                showOutcome(MdmScriptsOutcome{"", error.message});
            });
    });
}

void MdmScriptsExport::showOutcome(const MdmScriptsOutcome& outcome) {
    const auto& mac = context_.mac;
    if (outcome.refusal) {
        mac.log.write("❌ Failed to export MDM Scripts: " + *outcome.refusal);
        prompts_.showAlert(exportFailureAlert(*outcome.refusal));
        return;
    }
    if (outcome.status != ExtractionStatus::Extracted) {
        const auto code = std::to_string(exitCode(outcome.status));
        mac.log.write("❌ unzip exited with status " + code);
        const settings::Localization texts(mac);
        prompts_.showAlert({AlertStyle::Critical, localized(texts, failedTitle),
                            localized(texts, failedBody, {code})});
        return;
    }
    mac.log.write("✅ MDM Scripts exported to " + outcome.exported);
    prompts_.showAlert(exportSuccessAlert(outcome.exported));
}

} // namespace veltrane::tools
