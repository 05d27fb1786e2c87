/*
 * Checks how the agent builds its status button and menu. buildStatusMenu takes StatusMenuInputs
 * plus a Localization and returns the button, the items and whether the welcome hand shows. The
 * inputs are the settings load result, whether the terms were agreed, a managed company name, the
 * runtime status and an optional skip match. statusMenuFor gathers those inputs from the agent
 * user's files and the loaded settings, and managedCompanyName decides Managed Mode from where the
 * settings were loaded. A case table pins which state wins when several apply.
 */
#include "agent/StatusMenu.hpp"

#include "plist/Codec.hpp"
#include "plist/DateConversion.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsLoader.hpp"
#include "testkit/InProcessMac.hpp"
#include "testkit/MacPathsInTests.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>

namespace veltrane::agent {

// gtest finds PrintTo by argument-dependent lookup, so these overloads sit in the types' namespace
// rather than the anonymous one and make failed comparisons readable. styles is indexed by the
// style's integer value, so its order follows the enumerators: plain, gray, separator. A missing
// action prints as -1.
void PrintTo(const MenuItem& item, std::ostream* out) {
    static constexpr const char* styles[] = {"plain", "gray", "separator"};
    *out << "{" << styles[static_cast<int>(item.style)] << " \"" << item.title << "\" action "
         << (item.action ? static_cast<int>(*item.action) : -1) << " key \"" << item.keyEquivalent
         << "\"}";
}

// A button without an icon leaves the current image in place, which prints as "image kept"; any
// tint other than keep prints as cleared.
void PrintTo(const StatusButton& button, std::ostream* out) {
    *out << "{"
         << (button.icon ? button.icon->symbol + " / " + button.icon->accessibilityDescription
                         : std::string("image kept"))
         << " title \"" << button.title << "\" "
         << (button.tint == TintChange::keep ? "tint kept" : "tint cleared") << "}";
}

namespace {

using Items = std::vector<MenuItem>;
using plist_status::DecodeFailed;
using plist_status::NotFound;
using plist_status::Ok;

// Tables written below this bundle path on the in-process Mac are the ones Localization reads, as
// the Menu.strings test below relies on.
const std::string resources = "/Applications/Veltrane.app/Contents/Resources";

// The bundle's own plural table, so that the menu's day lines are its real texts.
void installDaysTable(const testing::InProcessMac& mac) {
    // The parent directory is created first because copy_file does not create it, and each case
    // uses a fresh Mac so the copy never meets an existing file.
    const auto target = mac.onHost(resources + "/en.lproj/Days.stringsdict");
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(
        std::filesystem::path(VELTRANE_RESOURCES_SOURCE) / "en.lproj/Days.stringsdict", target);
}

// By default the button has no title and clears the tint, as most states other than a pending
// update expect.
StatusButton button(std::string symbol, std::string accessibility, std::string title = {},
                    TintChange tint = TintChange::clear) {
    return {StatusIcon{std::move(symbol), std::move(accessibility)}, std::move(title), tint};
}

const MenuItem about = actionItem("About", MenuAction::openAbout);
const MenuItem checkForUpdates = actionItem("Check for macOS Updates...", MenuAction::runNow);
const MenuItem settingsItem = actionItem("Settings…", MenuAction::openSettings);
// The short menus for missing settings, decode errors and unagreed terms use quitQ with the "q"
// key; the full menus use quit with no key.
const MenuItem quitQ = actionItem("Quit", MenuAction::quit, "q");
const MenuItem quit = actionItem("Quit", MenuAction::quit);

MenuItem update(std::string title) {
    return actionItem(std::move(title), MenuAction::openSoftwareUpdate);
}

// The state section, its separator and the tail of a menu that is not managed.
Items normal(Items section) {
    section.insert(section.end(), {separatorItem(), checkForUpdates, settingsItem, separatorItem(),
                                   about, separatorItem(), quit});
    return section;
}

// Builds a pending update with version 15.2 unless another is given. A negative day count means
// days left before the deadline, and a positive one means days past it.
RuntimeStatus pending(std::optional<std::int64_t> days, std::string version = "15.2") {
    return {.updateAvailable = true, .updateVersion = version, .daysRemaining = days};
}

// A settings file that is missing or fails to decode beats everything, even a company name and a
// pending update. Unagreed terms come next, and their button carries no icon because the wave
// draws it. A pending update beats the grace period, and an error code, zero included, beats a
// version mismatch.
TEST(StatusMenu, ShowsTheFirstStateThatApplies) {
    const StatusButton upToDate = button("checkmark.circle", "Up to Date");
    // Pending buttons keep the tint and carry the signed day count as their title: -3 shows " -3",
    // 4 shows " +4", and 0 or no count shows " 0". At -10, further from the deadline, the title is
    // empty and only the icon shows.
    const auto pendingIcon = [](std::string title) {
        return button("exclamationmark.triangle.fill", "Update Available", std::move(title),
                      TintChange::keep);
    };
    // Each case gives a name for SCOPED_TRACE, the inputs, and the expected button, items and
    // welcome-hand flag. wave defaults to false, and only the unagreed-terms case sets it.
    const struct {
        const char* name;
        // Suppressed runs add their own disabled line between separators before Check for macOS
        // Updates. Managed Mode drops Settings and swaps Quit for a disabled Managed By line.
        StatusMenuInputs inputs;
        // A matching skip swaps the pending icon for forward.end.circle but keeps the update line,
        // and adds a gray line with the skip's second version, 15.2.0. Without a pending update,
        // the skip changes nothing.
        StatusButton button;
        // Day lines come from the Days plural table: -3 gives "3 days remaining", -1 the singular
        // "1 day remaining", and 4 "4 days past due". A count of 0, or no count, gives no line at
        // all.
        Items items;
        bool wave = false;
    } cases[] = {
        {"no settings file, whatever the state says",
         {NotFound{}, true, "ACME", pending(4)},
         button("exclamationmark.triangle", "Configuration Missing"),
         {disabledItem("⚠️ Plist file not found"), separatorItem(), about, separatorItem(),
          quitQ}},
        {"settings that fail to decode name their file",
         {DecodeFailed{"/Library/Preferences/com.dorvik.veltrane.settings.plist"}, true},
         button("exclamationmark.triangle", "Configuration Error"),
         {disabledItem(
              "⚠️ Plist decode error: /Library/Preferences/com.dorvik.veltrane.settings.plist"),
          separatorItem(), about, separatorItem(), quitQ}},
        {"terms not yet agreed: the wave draws the image",
         {Ok{}, false, "ACME", pending(4)},
         {std::nullopt, "", TintChange::clear},
         {disabledItem("Welcome: Please agree to Terms of Service"), separatorItem(),
          actionItem("Terms of Service…", MenuAction::openTermsOfService), separatorItem(), about,
          separatorItem(), quitQ},
         true},
        {"no runtime state is up to date",
         {Ok{}, true},
         upToDate,
         normal({disabledItem("macOS is Up to Date.")})},
        {"days left near the deadline",
         {Ok{}, true, {}, pending(-3)},
         pendingIcon(" -3"),
         normal({update("15.2 Update is Available"), disabledItem("3 days remaining")})},
        {"days left far from the deadline: the icon alone",
         {Ok{}, true, {}, pending(-10)},
         pendingIcon(""),
         normal({update("15.2 Update is Available"), disabledItem("10 days remaining")})},
        {"one day left, in the singular",
         {Ok{}, true, {}, pending(-1)},
         pendingIcon(" -1"),
         normal({update("15.2 Update is Available"), disabledItem("1 day remaining")})},
        {"past due",
         {Ok{}, true, {}, pending(4)},
         pendingIcon(" +4"),
         normal({update("15.2 Update is Available"), disabledItem("4 days past due")})},
        {"one day past due, in the singular",
         {Ok{}, true, {}, pending(1)},
         pendingIcon(" +1"),
         normal({update("15.2 Update is Available"), disabledItem("1 day past due")})},
        {"the deadline day has no day line",
         {Ok{}, true, {}, pending(0)},
         pendingIcon(" 0"),
         normal({update("15.2 Update is Available")})},
        {"no day count reads as the deadline day",
         {Ok{}, true, {}, pending(std::nullopt)},
         pendingIcon(" 0"),
         normal({update("15.2 Update is Available")})},
        {"Major Mode names the release",
         {Ok{},
          true,
          {},
          {.updateAvailable = true,
           .updateVersion = "26",
           .daysRemaining = -2,
           .currentMode = "major",
           .majorReleaseName = "Tahoe"}},
         pendingIcon(" -2"),
         normal({update("macOS Tahoe is Ready"), disabledItem("2 days remaining")})},
        {"Major Mode without a release name shows the version",
         {Ok{}, true, {}, {.updateAvailable = true, .updateVersion = "26", .currentMode = "major"}},
         pendingIcon(" 0"),
         normal({update("26 Update is Available")})},
        {"a pending update without a version",
         {Ok{}, true, {}, {.updateAvailable = true}},
         pendingIcon(" 0"),
         normal({update("Update is available")})},
        {"a matching skip",
         {Ok{}, true, {}, pending(4), SkipMatch{"15.2", "15.2.0"}},
         button("forward.end.circle", "Version Skip Active", "", TintChange::keep),
         normal({update("15.2 Update is Available"), grayItem("Skipping macOS Version 15.2.0")})},
        {"a skip without a pending update changes nothing",
         {Ok{}, true, {}, {.updateVersion = "15.2"}, SkipMatch{"15.2", "15.2"}},
         upToDate,
         normal({disabledItem("macOS is Up to Date.")})},
        {"a listing error code",
         {Ok{}, true, {}, {.softwareupdateError = 3, .softwareupdateCheckMatch = false}},
         button("exclamationmark.triangle", "Software Update Error"),
         normal({grayItem("Update Error (3)")})},
        {"no local update wins over a mismatch",
         {Ok{}, true, {}, {.softwareupdateError = 0, .softwareupdateCheckMatch = false}},
         button("exclamationmark.triangle", "Software Update Error"),
         normal({grayItem("Local macOS Update Not Found")})},
        {"a listing without the target",
         {Ok{}, true, {}, {.updateVersion = "enrollment", .softwareupdateCheckMatch = false}},
         button("checkmark.circle", "Update Available (version mismatch)"),
         normal({grayItem("Update Error (mismatch)")})},
        {"a listing with the target is up to date",
         {Ok{}, true, {}, {.softwareupdateCheckMatch = true}},
         upToDate,
         normal({disabledItem("macOS is Up to Date.")})},
        {"inside the grace period",
         {Ok{}, true, {}, {.updateVersion = "enrollment", .daysRemaining = -2}},
         button("clock", "In Enrollment Grace Period"),
         normal({disabledItem("In Enrollment Grace Period")})},
        {"a pending update wins over the grace period",
         {Ok{}, true, {}, pending(-2, "enrollment")},
         pendingIcon(" -2"),
         normal({update("enrollment Update is Available"), disabledItem("2 days remaining")})},
        {"suppressed runs",
         {Ok{}, true, {}, {.scheduledRunsDisabledUntil = "August 1, 2026"}},
         upToDate,
         {disabledItem("macOS is Up to Date."), separatorItem(),
          disabledItem("Disabled until August 1, 2026"), separatorItem(), checkForUpdates,
          settingsItem, separatorItem(), about, separatorItem(), quit}},
        {"Managed Mode offers neither Settings nor Quit",
         {Ok{}, true, "ACME"},
         upToDate,
         {disabledItem("macOS is Up to Date."), separatorItem(), checkForUpdates, separatorItem(),
          about, separatorItem(), disabledItem("Managed By: ACME")}},
    };
    // Each case gets its own Mac with the Days table installed, so no file from one case reaches
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::InProcessMac mac;
        installDaysTable(mac);
        const auto platform = mac.platform();
        // The Localization is built from this Mac's platform, so the day lines use the copied
        // plural table.
        const auto menu = buildStatusMenu(c.inputs, settings::Localization(platform));
        EXPECT_EQ(menu.button, c.button);
        EXPECT_EQ(menu.items, c.items);
        EXPECT_EQ(menu.showsWelcomeHand, c.wave);
    }
}

// The menu table replaces the built-in texts. A text taking a number is formatted, so "%d" becomes
// 7 and "%%" becomes "%". A text without an argument is used as written, so its "%%" stays.
TEST(StatusMenu, TextsComeFromTheMenuTableFilledAfterTheLookup) {
    testing::InProcessMac mac;
    testing::writeFile(mac.onHost(resources + "/en.lproj/Menu.strings"),
                       plist::writeXml(plist::Dictionary{
                           {"menu.update.errorCode", "Fehler %d (100%%)"},
                           {"menu.upToDate", "Aktuell (100%%)"},
                       }));
    const auto platform = mac.platform();
    const settings::Localization texts(platform);
    const auto error =
        buildStatusMenu({Ok{}, true, {}, {.softwareupdateError = 7}}, texts).items.front();
    EXPECT_EQ(error.title, "Fehler 7 (100%)");
    const auto upToDate = buildStatusMenu({Ok{}, true}, texts).items.front();
    EXPECT_EQ(upToDate.title, "Aktuell (100%%)");
}

// statusMenuFor reads the runtime plist of the agent's user, skip key included. With daysRemaining
// 0 and skip 15.2 matching 15.2, the skip icon shows and the gray skip line follows the update
// line. Settings loaded from the managed preferences path make the menu end with the company line,
// while having no settings yet ends it with the plain quit.
TEST(StatusMenu, ReadsTheRuntimeStateAndTheSkipOfTheAgentsUser) {
    testing::InProcessMac mac;
    testing::writeFile(mac.onHost(testing::mac_path::aliceRuntimePlist),
                       plist::writeXml(plist::Dictionary{{"updateAvailable", true},
                                                         {"updateVersion", "15.2"},
                                                         {"daysRemaining", 0},
                                                         {"skipmacOSVersion", "15.2"}}));
    const auto platform = mac.platform();
    const settings::LoadedSettings managed{
        settings::defaultSettings(plist::Date{0}),
        "/Library/Managed Preferences/com.dorvik.veltrane.settings.plist"};
    const auto menu = statusMenuFor(platform, Ok{}, true, managed);
    EXPECT_EQ(menu.button.icon->symbol, "forward.end.circle");
    EXPECT_EQ(menu.items.at(1), grayItem("Skipping macOS Version 15.2"));
    EXPECT_EQ(menu.items.back(),
              disabledItem("Managed By: " + managed.settings.main().companyName));

    const auto beforeTheLoad = statusMenuFor(platform, Ok{}, true, std::nullopt);
    EXPECT_EQ(beforeTheLoad.items.back(), quit);
}

// Only the source path decides: the same settings loaded from /Library/Preferences give the
// company name, from a user's home Library they give none, and no settings give none.
TEST(ManagedMode, FollowsWhereTheSettingsCameFrom) {
    auto loaded =
        settings::LoadedSettings{settings::defaultSettings(plist::Date{0}),
                                 "/Library/Preferences/com.dorvik.veltrane.settings.plist"};
    loaded.settings.Main_Settings.front().companyName = "ACME";
    EXPECT_EQ(managedCompanyName(loaded), "ACME");
    loaded.sourcePath = "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";
    EXPECT_EQ(managedCompanyName(loaded), std::nullopt);
    EXPECT_EQ(managedCompanyName(std::nullopt), std::nullopt);
}

} // namespace
} // namespace veltrane::agent
