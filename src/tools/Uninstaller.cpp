#include "tools/Uninstaller.hpp"

#include "platform/PrintedText.hpp"
#include "platform/SystemTools.hpp"
#include "settings_window/model/LocalizedText.hpp"
#include "support/LogText.hpp"
#include "support/Trim.hpp"
#include "tools/ArchiveExtraction.hpp"
#include "tools/BundleResources.hpp"
#include "tools/Sha256.hpp"
#include "tools/UninstallerSteps.hpp"

#include <memory>

namespace veltrane::tools {

using settings_window::Alert;
using settings_window::AlertStyle;
using settings_window::LocalizedText;
namespace {

constexpr std::string_view archiveName = "VeltraneResource.zip";

constexpr LocalizedText notFoundTitle{"settings.extras.alert.uninstallerNotFound.title",
                                      "Uninstaller Not Found"};
constexpr LocalizedText archiveMissingBody{
    "settings.extras.alert.uninstallerNotFound.body",
    "\"VeltraneResource.zip\" could not be located in the app bundle's Resources folder."};
constexpr LocalizedText scriptMissingBody{
    "settings.extras.alert.uninstallerScriptNotFound.body",
    "\"Veltrane Uninstaller.sh\" was not found inside the extracted archive."};
constexpr LocalizedText couldNotLaunchTitle{"settings.extras.alert.couldNotLaunchUninstaller.title",
                                            "Could Not Launch Uninstaller"};
constexpr LocalizedText folderNotCreatedBody{
    "settings.extras.alert.couldNotCreateTempDir",
    "A temporary working directory could not be created.\n\n%@"};
constexpr LocalizedText notExtractedBody{
    "settings.extras.alert.archiveCouldNotExtract",
    "The archive could not be extracted (unzip exit code %d)."};
constexpr LocalizedText unreadableBody{"settings.extras.alert.archiveContentsUnreadable",
                                       "The extracted archive contents could not be read."};
constexpr LocalizedText osascriptNotStartedBody{
    "settings.extras.alert.osascriptCouldNotStart",
    "The osascript process could not be started.\n\n%@"};
constexpr LocalizedText failedTitle{"settings.extras.alert.uninstallerFailed.title",
                                    "Uninstaller Failed"};
constexpr LocalizedText nonZeroExitBody{
    "settings.extras.alert.uninstallerNonZeroExit",
    "The uninstaller script exited with a non-zero status (%d)."};

Alert failure(std::string title, std::string body) {
    return {AlertStyle::Critical, std::move(title), std::move(body)};
}

} // namespace

void Uninstaller::launchVeltraneUninstaller(settings_window::InProgress running) {
    const auto& mac = context_.mac;
    const settings::Localization texts(mac);
    const auto archive = bundleResource(mac, archiveName);
    if (!archive) {
        mac.log.write("❌ VeltraneResource.zip not found in app bundle Resources");
        prompts_.showAlert(
            failure(localized(texts, notFoundTitle), localized(texts, archiveMissingBody)));
        return;
    }
    const auto user = mac.users.processUser();
    auto folder =
        user ? platform::WorkFolder::create(mac.paths, user->home, ".VeltraneUninstaller-")
             : Expected<platform::WorkFolder>(Error{"the process's user has no home folder"});
    if (!folder) {
        mac.log.write("❌ Could not create temp directory: " + folder.error().message);
        prompts_.showAlert(
            failure(localized(texts, couldNotLaunchTitle),
                    localized(texts, folderNotCreatedBody, {folder.error().message})));
        return;
    }
    // Shared, so that the jobs can be copied; the folder goes with the last job's end unless kept.
    auto work = std::make_shared<platform::WorkFolder>(std::move(*folder));
    context_.offMainThread.run(
        [this, archive = *archive, work] {
            auto extracted = extract(archive, *work);
            if (std::holds_alternative<Alert>(extracted)) {
                work->remove();
            }
            return extracted;
        },
        [this, work, running,
         failedText = localized(texts, failedTitle)](const std::variant<Script, Alert>& extracted) {
            if (const auto* alert = std::get_if<Alert>(&extracted)) {
                prompts_.showAlert(*alert);
                return;
            }
            // Held before root may start, on the main thread where the agent's timers tick.
            context_.holdScheduledWork(true);
            context_.offMainThread.run(
                [this, script = std::get<Script>(extracted), work] {
                    auto outcome = runAsRoot(script, *work);
                    work->remove(); // unless the run kept it
                    return outcome;
                },
                [this, running](const Outcome& outcome) { tell(outcome, running); },
                // Root may have started: what it removed is unknown.
                [this, running, failedText](const Error& error) {
                    tell({failure(failedText, error.message), true}, running);
                });
        },
        [this, title = localized(texts, couldNotLaunchTitle)](const Error& error) {
            prompts_.showAlert(failure(title, error.message));
        });
}

void Uninstaller::tell(const Outcome& outcome, settings_window::InProgress running) {
    if (!outcome.mayHaveRemoved) {
        context_.holdScheduledWork(false);
        if (outcome.alert) {
            prompts_.showAlert(*outcome.alert);
        }
        return;
    }
    // What the script removed may include this application: it ends once it has told the result,
    // its button held until then.
    const auto quit = [quit = context_.quit, running] { quit(); };
    if (outcome.alert) {
        prompts_.showAlert(*outcome.alert, quit);
    } else {
        prompts_.runLater(std::chrono::milliseconds(0), quit);
    }
}

std::variant<Uninstaller::Script, Alert> Uninstaller::extract(const std::string& archive,
                                                              platform::WorkFolder& folder) const {
    const auto& mac = context_.mac;
    const settings::Localization texts(mac);
    const auto notExtracted = [&](ExtractionStatus status) {
        const auto code = std::to_string(exitCode(status));
        mac.log.write("❌ unzip exited with status " + code +
                      " — wrong password or corrupt archive");
        return failure(localized(texts, couldNotLaunchTitle),
                       localized(texts, notExtractedBody, {code}));
    };
    const auto status =
        extractArchive(mac.paths.onHost(archive), folder.folder(), archivePassword(mac));
    if (status != ExtractionStatus::Extracted) {
        return notExtracted(status);
    }
    const auto found = findUninstallerScript(folder.hostPath());
    if (!found) {
        return failure(localized(texts, couldNotLaunchTitle), localized(texts, unreadableBody));
    }
    if (!*found) {
        mac.log.write("❌ Veltrane Uninstaller.sh not found inside extracted archive");
        return failure(localized(texts, notFoundTitle), localized(texts, scriptMissingBody));
    }
    const auto inArchive = (**found).lexically_relative(folder.hostPath());
    // The script as the bundle holds it, which no process of the user can change: root is handed
    // this text, and reads nothing of the extracted copy.
    auto content = readArchiveFile(mac.paths.onHost(archive), inArchive, archivePassword(mac));
    auto digest = content ? sha256Hex(*content) : Expected<std::string>(Error{""});
    if (!digest) {
        return notExtracted(ExtractionStatus::Damaged);
    }
    return Script{std::move(*content), std::move(*digest),
                  folder.macPath() + "/" + inArchive.string()};
}

Uninstaller::Outcome Uninstaller::runAsRoot(const Script& script,
                                            platform::WorkFolder& folder) const {
    const auto& mac = context_.mac;
    const settings::Localization texts(mac);
    mac.log.write("✅ Running Veltrane Uninstaller via osascript from " + script.extractedAt);
    // No time limit: osascript waits at the administrator's password prompt.
    const auto ran = mac.processes.run(
        {platform::systemTool.osascript,
         uninstallerOsascriptArguments(script.text, script.digest, mac.paths.bundle()),
         platform::ProcessOutput::Discard, platform::ProcessOutput::Capture});
    if (!ran) {
        mac.log.write("❌ Failed to run osascript: " + ran.error().message);
        return {failure(localized(texts, couldNotLaunchTitle),
                        localized(texts, osascriptNotStartedBody, {ran.error().message}))};
    }
    if (ran->succeeded()) {
        mac.log.write("✅ Veltrane Uninstaller script completed successfully");
        folder.keep();
        return {std::nullopt, true};
    }
    const auto code = std::to_string(ran->terminationStatus());
    const auto printed = platform::printedText(*ran, platform::PrintedOn::Errors);
    const std::string text(trimmed(printed.text, whiteSpaceAndLineBreaks));
    mac.log.write(logEntryShowing("❌ osascript exited with status " + code + ": ", text,
                                  printed.dropped, TextPlacement::OnHeadingLine));
    const auto ended = failedRun(text);
    if (ended == FailedRun::Cancelled) {
        folder.keep();
        return {};
    }
    return {failure(localized(texts, failedTitle),
                    text.empty() ? localized(texts, nonZeroExitBody, {code}) : text),
            ended == FailedRun::RemovedSome};
}

} // namespace veltrane::tools
