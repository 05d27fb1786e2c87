/*
 * Tests how the engine builds and runs notifier dialogs on a MacWithStandIns, which supplies the
 * platform, records tool calls and log lines, and can script a tool's answer or delay.
 * notifierArguments turns a NotifierDialog into a command line. showUpdateNotification and
 * showEnrollmentNotification build dialogs from AppSettings and start the notifier, and the update
 * dialog also opens the Software Update settings when the user accepts. openPath hands an address
 * to the system opener under a time limit. Each case makes a fresh MacWithStandIns, so calls and
 * log lines never carry over between cases.
 */
#include "engine/NotifierDialogs.hpp"

#include "settings/DefaultSettings.hpp"
#include "testkit/ChildProcesses.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/WaitUntil.hpp"

#include <gtest/gtest.h>

namespace veltrane::engine {
namespace {

using testing::callByThisProcess;
using testing::MacWithStandIns;
using Lines = std::vector<std::string>;

// The notifier's path on the test Mac; the expected command lines and the error line are built
// from it.
const std::string& notifier = testing::mac_path::notifier;

// The address that an accepting answer passes to /usr/bin/open.
const std::string openSoftwareUpdate =
    "x-apple.systempreferences:com.apple.preferences.softwareupdate";

// Default settings with a company name set, because the enrollment welcome text names the company.
settings::AppSettings someSettings() {
    auto settings = settings::defaultSettings(plist::Date{0});
    settings.Main_Settings.front().companyName = "ACME";
    return settings;
}

// The order is always type, title and subtitle, then the main button, the secondary button and the
// image, each only when given. An empty icon path leaves out -notification_image, but an empty
// subtitle is still passed.
TEST(NotifierArguments, ComeInTheirFixedOrderWithOptionalPartsLeftOut) {
    const NotifierDialog reminder{"T", "S", "Now", "Later..."};
    EXPECT_EQ(notifierArguments(reminder, ""),
              (Lines{"-type", "alert", "-title", "T", "-subtitle", "S", "-main_button_label", "Now",
                     "-secondary_button_label", "Later..."}));
    EXPECT_EQ(notifierArguments(NotifierDialog{"T", "S", "Okay", std::nullopt}, "/icon.png"),
              (Lines{"-type", "alert", "-title", "T", "-subtitle", "S", "-main_button_label",
                     "Okay", "-notification_image", "/icon.png"}));
    EXPECT_EQ(notifierArguments(NotifierDialog{"T", "", std::nullopt, std::nullopt}, ""),
              (Lines{"-type", "alert", "-title", "T", "-subtitle", ""}));
}

TEST(ShowUpdateNotification, TheAnswerDecidesWhatFollows) {
    // The command line expected for version 15.2 with 3 days left; only the title and subtitle
    // carry those two values.
    const Lines arguments{"-type",
                          "alert",
                          "-title",
                          "Mac Update 15.2 Available",
                          "-subtitle",
                          "3 days until the update is required.",
                          "-main_button_label",
                          "Now",
                          "-secondary_button_label",
                          "Later..."};
    // Exit status 0 is the only one that opens Software Update, and 2 and 239 both log the Later
    // line. Status 1 is logged as an error that names the notifier and logo paths.
    const struct {
        int status;
        std::string line;
        bool opensSoftwareUpdate;
    } cases[] = {
        {0, "User Accepted Notification!", true},
        {2, "User Declined Notification by choosing Later! Quitting...", false},
        {239, "User Declined Notification by choosing Later! Quitting...", false},
        {1,
         "Notification Error! Exit code: 1 | Notifier: " + notifier +
             " | Logo: /Applications/Veltrane.app/Contents/Resources/Logo.png",
         false},
    };
    for (const auto& [status, line, opensSoftwareUpdate] : cases) {
        SCOPED_TRACE(status);
        MacWithStandIns mac;
        // Writes the logo where the app's resources are, the path that the error line reports.
        testing::writeFile(mac.onHost("/Applications/Veltrane.app/Contents/Resources/Logo.png"),
                           "png");
        // Scripts the exit status that the notifier returns when it is called with -type.
        mac.answer("Veltrane Notifier", "-type", "", "", status);
        showUpdateNotification(mac.platform(), someSettings(), "15.2", 3);
        EXPECT_EQ(mac.log.entries().back(), line);
        auto expected = std::vector{callByThisProcess(notifier, arguments)};
        if (opensSoftwareUpdate) {
            expected.push_back(callByThisProcess("/usr/bin/open", {openSoftwareUpdate}));
        }
        // The notifier call always comes first, and the open call is expected only after an
        // accepting answer.
        EXPECT_EQ(mac.callsOnceThereAre(expected.size()), expected);
    }
}

// Removing the notifier and pointing the branding at a file without execute permission makes the
// start fail. The test expects the system's error text as the last log line.
TEST(ShowUpdateNotification, ANotifierThatCannotStartIsLogged) {
    MacWithStandIns mac;
    std::filesystem::remove(mac.onHost(notifier));
    auto settings = someSettings();
    const std::string custom = "/Library/Company/Notifier";
    testing::writeFile(mac.onHost(custom), "not executable");
    settings.Branding_Settings.front().customNotiferLocation = custom;
    showUpdateNotification(mac.platform(), settings, "15.2", 1);
    EXPECT_EQ(mac.log.entries().back(),
              "Failed to run notifier: cannot start " + custom + ": Permission denied");
}

TEST(ShowEnrollmentNotification, TellsTheDaysLeftUnlessNotificationsAreOff) {
    const struct {
        const char* name;
        std::optional<std::string> customMessage;
        bool disableNotifications;
        std::optional<std::string> subtitle; // none: nothing is started
    } cases[] = {
        {"the company's welcome", std::nullopt, false,
         "Welcome! ACME has enrolled your Mac into macOS update management. Any available "
         "updates will begin installing in 1 day..."},
        {"an empty message is none", "", false,
         "Welcome! ACME has enrolled your Mac into macOS update management. Any available "
         "updates will begin installing in 1 day..."},
        {"the branding's message, placeholders and all", "Hi %@, see IT.", false, "Hi %@, see IT."},
        {"notifications off", std::nullopt, true, std::nullopt},
    };
    // An empty custom message falls back to the company welcome just as an absent one does, and a
    // non-empty message is passed unchanged, %@ included.
    for (const auto& [name, customMessage, disableNotifications, subtitle] : cases) {
        SCOPED_TRACE(name);
        MacWithStandIns mac;
        auto settings = someSettings();
        settings.Branding_Settings.front().customEnrollmentMessage = customMessage;
        settings.Main_Settings.front().disableNotifications = disableNotifications;
        showEnrollmentNotification(mac.platform(), settings, 1);
        if (!subtitle) {
            // With notifications disabled, no tool call at all is expected.
            EXPECT_TRUE(mac.callsOnceToolsEnded().empty());
            continue;
        }
        EXPECT_EQ(mac.callsOnceThereAre(1),
                  std::vector{callByThisProcess(
                      notifier, {"-type", "alert", "-title", "macOS Updates Enrollment",
                                 "-subtitle", *subtitle, "-main_button_label", "Okay"})});
    }
}

// The opener returns at once on a Mac: one that does not is stopped at the system tools' limit,
// which the Mac's ToolTimeLimit shortens here.
TEST(OpenPath, AnOpenerThatHangsIsStoppedAtItsLimitAndLogged) {
    MacWithStandIns mac{testing::RunAs::User, {"--tool-time-limit", "1"}};
    mac.delay("open", "default", std::chrono::seconds(600));
    openPath(mac.platform(), "https://example.com/docs");
    // The stop comes only once the one-second limit has passed, so the log is polled for its line,
    // and afterwards no child process may be left.
    EXPECT_TRUE(testing::waitUntil([&] {
        return mac.logged("⏱️  Time limit ended open: /usr/bin/open did not end within 1 s "
                          "and was stopped");
    })) << ::testing::PrintToString(mac.log.entries());
    EXPECT_TRUE(testing::childProcessesEnded());
}

} // namespace
} // namespace veltrane::engine
