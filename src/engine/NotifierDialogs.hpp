#pragma once

#include "platform/PlatformFwd.hpp"
#include "settings/Localization.hpp"
#include "settings/SettingsTree.hpp"
#include "support/Expected.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::engine {

// A dialog of the notifier application, as its command line describes it.
struct NotifierDialog {
    std::string title;
    std::string subtitle;
    std::optional<std::string> mainButton;
    std::optional<std::string> secondaryButton;
};

// The notifier's arguments for the dialog; the icon is left out when its path is empty.
std::vector<std::string> notifierArguments(const NotifierDialog& dialog,
                                           const std::string& iconPath);

// "3 days": the plural phrase that the dialogs' sentences share.
std::string dayPhrase(const settings::Localization& texts, std::int64_t days);

NotifierDialog updateReminder(const settings::Localization& texts, const std::string& version,
                              std::int64_t days);
// The branding's own message, unchanged, when it has one; else the company's welcome.
NotifierDialog enrollmentNotice(const settings::Localization& texts,
                                const settings::AppSettings& settings, std::int64_t days);

// Shows the update reminder and waits for the answer; its main button opens Software Update.
void showUpdateNotification(const platform::Platform& mac, const settings::AppSettings& settings,
                            const std::string& version, std::int64_t days);

// The Major Mode reminder: "macOS 15 Sequoia Now Available!".
NotifierDialog majorUpgradeReminder(const settings::Localization& texts,
                                    const std::string& releaseName, std::int64_t targetMajor,
                                    std::int64_t days);

// Starts the enrollment notice without waiting.
void startEnrollmentNotice(const platform::Platform& mac, const settings::AppSettings& settings,
                           std::int64_t days);

// The same, unless notifications are switched off.
void showEnrollmentNotification(const platform::Platform& mac,
                                const settings::AppSettings& settings, std::int64_t days);

// Shows the Major Mode reminder and waits; its main button opens the target's installer.
void showMajorUpgradeNotification(const platform::Platform& mac,
                                  const settings::AppSettings& settings,
                                  const std::string& releaseName, std::int64_t targetMajor,
                                  std::int64_t days);

// Starts the system's opener on a file, application or address, which it hands to its default
// handler (the browser, the mail application) and returns at once: it has the system tools' time
// limit, whose end is logged. Whether it started.
Expected<Done> startOpen(const platform::Platform& mac, const std::string& target);

// The same where a failure is ignored.
void openPath(const platform::Platform& mac, const std::string& path);

// Opens the Software Update pane of System Settings without waiting; a failure is ignored.
void openSoftwareUpdateSettings(const platform::Platform& mac);

} // namespace veltrane::engine
