/*
 * Builds the notifier application's dialogs from localized texts and branding, and runs them. The
 * update and Major Mode reminders wait for the answer and open Software Update or the installer on
 * acceptance; the enrollment notice is started without waiting. Each dialog is a NotifierDialog
 * that notifierArguments turns into a command line, run with its output discarded. Opening a file,
 * application or address goes through the system's open tool.
 */
#include "engine/NotifierDialogs.hpp"

#include "engine/FullInstallers.hpp"
#include "engine/ToolRun.hpp"
#include "platform/SystemTools.hpp"
#include "settings/AppSettings.hpp"
#include "settings/ResourcePaths.hpp"

namespace veltrane::engine {
namespace {

// The localization table every dialog text is looked up in, with the English text passed beside
// each key.
constexpr std::string_view table = "Notifications";

// The branding's notification icon goes into the arguments, left out when its path resolves empty.
platform::ProcessRequest notifierRequest(const settings::ResourcePaths& paths,
                                         const settings::AppSettings& settings,
                                         std::string notifier, const NotifierDialog& dialog) {
    const auto icon = paths.resolveNotificationIconPath(settings.Branding_Settings);
    // No time limit: the notifier waits for the person's answer.
    return {std::move(notifier), notifierArguments(dialog, icon), platform::ProcessOutput::Discard,
            platform::ProcessOutput::Discard};
}

} // namespace

std::vector<std::string> notifierArguments(const NotifierDialog& dialog,
                                           const std::string& iconPath) {
    // Alert type, title and subtitle always come first; each button and then the image follow only
    // when present, in that order.
    std::vector<std::string> arguments{"-type",      "alert",     "-title",
                                       dialog.title, "-subtitle", dialog.subtitle};
    if (dialog.mainButton) {
        arguments.insert(arguments.end(), {"-main_button_label", *dialog.mainButton});
    }
    if (dialog.secondaryButton) {
        arguments.insert(arguments.end(), {"-secondary_button_label", *dialog.secondaryButton});
    }
    if (!iconPath.empty()) {
        arguments.insert(arguments.end(), {"-notification_image", iconPath});
    }
    return arguments;
}

// The count picks the plural form from the Days table.
std::string dayPhrase(const settings::Localization& texts, std::int64_t days) {
    return texts.pluralText("Days", "notifications.daysPhrase", days);
}

NotifierDialog updateReminder(const settings::Localization& texts, const std::string& version,
                              std::int64_t days) {
    return {
        .title = settings::formatLocalized(
            texts.text(table, "notifications.update.title", "Mac Update %@ Available"), {version}),
        .subtitle = settings::formatLocalized(
            texts.text(table, "notifications.update.subtitle", "%@ until the update is required."),
            {dayPhrase(texts, days)}),
        .mainButton = texts.text(table, "notifications.update.nowButton", "Now"),
        .secondaryButton = texts.text(table, "notifications.update.laterButton", "Later..."),
    };
}

NotifierDialog enrollmentNotice(const settings::Localization& texts,
                                const settings::AppSettings& settings, std::int64_t days) {
    // An empty custom message counts as none, so the welcome naming the company and the day phrase
    // is used.
    const auto& custom = settings.branding().customEnrollmentMessage;
    const auto subtitle =
        custom && !custom->empty()
            ? *custom
            : settings::formatLocalized(
                  texts.text(table, "notifications.enrollment.defaultSubtitle",
                             "Welcome! %@ has enrolled your Mac into macOS update management. "
                             "Any available updates will begin installing in %@..."),
                  {settings.main().companyName, dayPhrase(texts, days)});
    return {
        .title = texts.text(table, "notifications.enrollment.title", "macOS Updates Enrollment"),
        .subtitle = subtitle,
        .mainButton = texts.text(table, "notifications.enrollment.okButton", "Okay"),
        .secondaryButton = std::nullopt,
    };
}

// Waits for the answer. Exit 0 opens Software Update, exits 2 and 239 are both read as Later, and
// any other exit is logged with the notifier and logo paths.
void showUpdateNotification(const platform::Platform& mac, const settings::AppSettings& settings,
                            const std::string& version, std::int64_t days) {
    const settings::ResourcePaths paths(mac);
    auto notifier = paths.resolveNotifierPath(settings.Branding_Settings);
    // The logo is resolved only for the error line below; the dialog itself carries the
    // notification icon.
    const auto logo = paths.resolveLogoPath(settings.Branding_Settings);
    const auto request =
        notifierRequest(paths, settings, std::move(notifier),
                        updateReminder(settings::Localization(mac), version, days));
    const auto answered = mac.processes.run(request);
    if (!answered) {
        mac.log.write("Failed to run notifier: " + answered.error().message);
        return;
    }
    switch (const auto status = answered->terminationStatus(); status) {
    case 0:
        mac.log.write("User Accepted Notification!");
        openSoftwareUpdateSettings(mac);
        return;
    case 2:
    case 239:
        mac.log.write("User Declined Notification by choosing Later! Quitting...");
        return;
    default:
        mac.log.write("Notification Error! Exit code: " + std::to_string(status) +
                      " | Notifier: " + request.executable + " | Logo: " + logo);
        return;
    }
}

// The buttons reuse the update reminder's keys, so both reminders read the same in every language.
NotifierDialog majorUpgradeReminder(const settings::Localization& texts,
                                    const std::string& releaseName, std::int64_t targetMajor,
                                    std::int64_t days) {
    return {
        .title = settings::formatLocalized(
            texts.text(table, "notifications.majorUpdate.title", "macOS %d %@ Now Available!"),
            {std::to_string(targetMajor), releaseName}),
        .subtitle =
            settings::formatLocalized(texts.text(table, "notifications.majorUpdate.subtitle",
                                                 "%@ until the upgrade is required."),
                                      {dayPhrase(texts, days)}),
        .mainButton = texts.text(table, "notifications.update.nowButton", "Now"),
        .secondaryButton = texts.text(table, "notifications.update.laterButton", "Later..."),
    };
}

void showEnrollmentNotification(const platform::Platform& mac,
                                const settings::AppSettings& settings, std::int64_t days) {
    if (!settings.main().disableNotifications) {
        startEnrollmentNotice(mac, settings, days);
    }
}

void showMajorUpgradeNotification(const platform::Platform& mac,
                                  const settings::AppSettings& settings,
                                  const std::string& releaseName, std::int64_t targetMajor,
                                  std::int64_t days) {
    // The installer path comes from the release name. Without a branded icon, the installer's own
    // icon is shown. Any exit but success, a non-zero status included, counts as a decline.
    const settings::ResourcePaths paths(mac);
    const auto installer = installerAppPath(releaseName);
    auto icon = paths.resolveNotificationIconPath(settings.Branding_Settings);
    const auto dialog =
        majorUpgradeReminder(settings::Localization(mac), releaseName, targetMajor, days);
    auto notifier = paths.resolveNotifierPath(settings.Branding_Settings);
    // No time limit: the notifier waits for the person's answer.
    const auto answered = mac.processes.run(
        {std::move(notifier),
         notifierArguments(dialog, icon.empty() ? installerIconPath(releaseName) : icon),
         platform::ProcessOutput::Discard, platform::ProcessOutput::Discard});
    if (!answered) {
        mac.log.write("❌ [Major] Failed to run notifier: " + answered.error().message);
        return;
    }
    if (answered->succeeded()) {
        mac.log.write("✅ [Major] User accepted upgrade notification – opening installer");
        openPath(mac, installer);
        return;
    }
    mac.log.write("ℹ️  [Major] User declined upgrade notification");
}

Expected<Done> startOpen(const platform::Platform& mac, const std::string& target) {
    // A file of the bundle is handed over as the bundle held has it.
    auto handed = mac.paths.forChild(target);
    // Not waited for: the tool runs under the system tools' time limit, from the working folder
    // that forChild gives with the path.
    platform::ProcessRequest request{platform::systemTool.open,
                                     {std::move(handed.path)},
                                     platform::ProcessOutput::Discard,
                                     platform::ProcessOutput::Discard};
    request.workingFolder = handed.workingFolder;
    return startTool(mac, std::move(request), platform::systemToolTimeLimit, "open");
}

void openPath(const platform::Platform& mac, const std::string& path) {
    // Nothing the caller does depends on it.
    ignoreResult(startOpen(mac, path));
}

// The run has made sure that the notifier exists; nothing is reported for the notice.
void startEnrollmentNotice(const platform::Platform& mac, const settings::AppSettings& settings,
                           std::int64_t days) {
    // Started unobserved, so the run goes on while the notice is on screen.
    const settings::ResourcePaths paths(mac);
    auto notifier = paths.resolveNotifierPath(settings.Branding_Settings);
    platform::startUnobserved(
        mac.processes,
        notifierRequest(paths, settings, std::move(notifier),
                        enrollmentNotice(settings::Localization(mac), settings, days)));
}

void openSoftwareUpdateSettings(const platform::Platform& mac) {
    // The address is opened like a file; open hands it to System Settings.
    openPath(mac, "x-apple.systempreferences:com.apple.preferences.softwareupdate");
}

} // namespace veltrane::engine
