#include "tools/InstallerPackage.hpp"

#include "agent/AppExecutable.hpp"
#include "agent/LaunchAgentTexts.hpp"
#include "platform/PrintedText.hpp"
#include "platform/SystemTools.hpp"
#include "platform/WorkFolder.hpp"
#include "settings/DeploymentConfiguration.hpp"
#include "support/Utf8.hpp"
#include "tools/SettingsExport.hpp"
#include "tools/ToolPaths.hpp"

#include <cstdio>
#include <iterator>

namespace veltrane::tools {

using settings_window::LocalizedText;
namespace {

constexpr std::string_view pkgbuild = platform::systemTool.pkgbuild;
constexpr LocalizedText pkgbuildNotFound{
    "settings.export.error.pkgbuildNotFound",
    "pkgbuild not found at %@. Xcode Command Line Tools must be installed."};
constexpr LocalizedText pkgbuildFailed{"settings.export.error.pkgbuildFailed",
                                       "pkgbuild failed:\n%@"};

PackageError machineError(const Error& error) {
    return PackageError{"", 0, error.message};
}

// Creates each folder from `below` down to `folder` (a relative path), all with mode 0755, and
// returns the last one.
Expected<platform::Folder> createPayloadFolders(const platform::Folder& below,
                                                const std::filesystem::path& folder) {
    auto made = below.createFolder(folder.begin()->string(), 0755);
    for (auto part = std::next(folder.begin()); made && part != folder.end(); ++part) {
        made = made->createFolder(part->string(), 0755);
    }
    return made;
}

// A new file with exactly this mode.
Expected<Done> writeNewFile(const platform::Folder& folder, std::string_view name,
                            std::string_view data, mode_t mode) {
    return folder.writeAtomically(name, data, {.replaceExisting = false, .mode = mode});
}

} // namespace

std::string postinstallScript(std::string_view installedPlist) {
    const std::string plist(installedPlist);
    return "#!/bin/bash\n"
           "chown root:wheel " +
           plist +
           "\n"
           "chmod 644 " +
           plist +
           "\n"
           "\n"
           "PLIST=\"" +
           plist +
           "\"\n"
           "CURRENT_USER=$(stat -f%Su /dev/console)\n"
           "\n"
           "if [[ -f \"$PLIST\" ]]; then\n"
           "    su - \"$CURRENT_USER\" -c \"launchctl load -w '$PLIST'\"\n"
           "fi\n"
           "\n"
           "exit 0";
}

std::vector<std::string> pkgbuildArguments(std::string_view payload, std::string_view identifier,
                                           std::string_view scripts, std::string_view output) {
    return {"--root",       std::string(payload),    "--install-location", "/",
            "--identifier", std::string(identifier), "--version",          "1.0",
            "--scripts",    std::string(scripts),    std::string(output)};
}

std::optional<PackageError>
PackageBuilder::buildSettingsPackage(const settings::AppSettings& settings,
                                     std::string_view output) const {
    return build(PackageKind::Settings, settingsPlistText(settings), output, "");
}

std::optional<PackageError> PackageBuilder::buildLaunchAgentPackage(std::string_view output) const {
    return build(PackageKind::LaunchAgent,
                 agent::standardLaunchAgentPlistXML(agent::appExecutablePath(mac_),
                                                    settings::signingTeam(mac_)),
                 output, "");
}

std::optional<PackageError>
PackageBuilder::buildHeadlessLaunchAgentPackage(int hour, int minute,
                                                std::string_view output) const {
    char runAt[32];
    std::snprintf(runAt, sizeof runAt, " (run at %d:%02d)", hour, minute);
    return build(PackageKind::HeadlessLaunchAgent,
                 agent::headlessLaunchAgentPlistXML(agent::appExecutablePath(mac_),
                                                    settings::signingTeam(mac_), hour, minute),
                 output, runAt);
}

std::optional<PackageError> PackageBuilder::build(PackageKind kind, std::string_view payload,
                                                  std::string_view output,
                                                  std::string_view successNote) const {
    const auto& spec = packageSpec(kind);
    const settings::Localization texts(mac_);
    auto work = platform::WorkFolder::create(mac_.paths, temporaryFolder, spec.workFolderPrefix);
    if (!work) {
        return machineError(work.error());
    }
    const std::filesystem::path payloadFile(spec.payloadFile);
    auto payloadFolder =
        createPayloadFolders(work->folder(), "payload" / payloadFile.parent_path());
    if (!payloadFolder) {
        return machineError(payloadFolder.error());
    }
    if (spec.hasPostinstall && !isValidUtf8(payload)) {
        return PackageError{std::string(spec.errorDomain), 1, localized(texts, spec.utf8Failure)};
    }
    if (auto written = writeNewFile(*payloadFolder, payloadFile.filename().string(), payload, 0644);
        !written) {
        return machineError(written.error());
    }
    auto scripts = work->folder().createFolder("scripts", 0755);
    if (!scripts) {
        return machineError(scripts.error());
    }
    if (spec.hasPostinstall) {
        const auto script = postinstallScript("/" + std::string(spec.payloadFile));
        if (auto written = writeNewFile(*scripts, "postinstall", script, 0755); !written) {
            return machineError(written.error());
        }
    }
    if (!mac_.paths.exists(pkgbuild)) {
        return PackageError{std::string(spec.errorDomain), 2,
                            localized(texts, pkgbuildNotFound, {std::string(pkgbuild)})};
    }
    const auto ran = mac_.processes.run(
        {std::string(pkgbuild),
         pkgbuildArguments(work->macPath() + "/payload", spec.identifier,
                           work->macPath() + "/scripts", output),
         platform::ProcessOutput::Capture, platform::ProcessOutput::Capture, pkgbuildTimeLimit});
    if (!ran) {
        return machineError(ran.error());
    }
    if (!ran->succeeded()) {
        return PackageError{
            std::string(spec.errorDomain), ran->terminationStatus(),
            localized(texts, pkgbuildFailed,
                      {platform::printedText(*ran, platform::PrintedOn::Both).text})};
    }
    out_ << spec.successLine << output << successNote << '\n';
    return std::nullopt;
}

} // namespace veltrane::tools
