/*
 * Tests parseDailyRunTime's accepted and rejected "hour:minute" texts, and ResourcePaths on an
 * InProcessMac: which bundle or custom path each resolver returns, what each logs, and that the
 * Nudge executable is looked up only once. Files are planted on the host through onHost before a
 * resolver is asked, and the log of the simulated Mac is compared line by line afterwards.
 */
#include "settings/ResourcePaths.hpp"

#include "settings/BrandingSettings.hpp"
#include "settings/MainSettings.hpp"
#include "testkit/InProcessMac.hpp"

#include <gtest/gtest.h>

namespace veltrane::settings {
namespace {

using testing::InProcessMac;
using testing::writeFile;

const std::string resources = "/Applications/Veltrane.app/Contents/Resources";
// The notifier's executable inside its helper app, which the resolver returns when no custom
// location holds a file.
const std::string bundleNotifier =
    resources + "/Veltrane Notifier.app/Contents/MacOS/Veltrane Notifier";

// The setter is a plain function pointer, so only lambdas without captures fit; the single
// settings go back in the one-element vector the resolvers take.
std::vector<BrandingSettings> brandingWith(void (*set)(BrandingSettings&)) {
    BrandingSettings branding;
    set(branding);
    return {branding};
}

// Accepted are hours 0 to 23 and minutes 0 to 59, with one or two digits, leading zeros, a leading
// "+", "-0", a doubled colon and a leading colon; rejected are 24 and 60, one part or three, a
// leading space, a dot, two signs, a trailing letter, a number too big for its type, the empty
// text and no text.
TEST(DailyRunTime, IsTwoWholeNumbersWithinTheDay) {
    const std::vector<std::pair<std::optional<std::string>, std::optional<DailyRunTime>>> cases = {
        {"10:00", DailyRunTime{10, 0}},
        {"9:5", DailyRunTime{9, 5}},
        {"09:05", DailyRunTime{9, 5}},
        {"+7:30", DailyRunTime{7, 30}},
        {"10::00", DailyRunTime{10, 0}},
        {":10:30", DailyRunTime{10, 30}},
        {"23:59", DailyRunTime{23, 59}},
        {"0:0", DailyRunTime{0, 0}},
        {"-0:15", DailyRunTime{0, 15}},
        {"24:00", std::nullopt},
        {"10:60", std::nullopt},
        {"10", std::nullopt},
        {"10:00:00", std::nullopt},
        {"-1:30", std::nullopt},
        {" 10:00", std::nullopt},
        {"7.30", std::nullopt},
        {"+-7:30", std::nullopt},
        {"7:3a", std::nullopt},
        {"99999999999999999999:00", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        MainSettings main;
        // The text goes in through MainSettings.dailyRunTime, since parseDailyRunTime reads a
        // vector of MainSettings.
        main.dailyRunTime = text;
        EXPECT_EQ(parseDailyRunTime({main}), expected) << text.value_or("(absent)");
    }
}

// The members are set up in declaration order: mac before platform before paths, as each one's
// initializer uses the one before it.
class ResourcePathsTest : public ::testing::Test {
protected:
    InProcessMac mac;
    platform::Platform platform = mac.platform();
    ResourcePaths paths{platform};
};

// Both the bundle's notifier and a custom one exist; a custom location is used only when a file is
// there, and a missing or empty one falls back to the bundle without any log line.
TEST_F(ResourcePathsTest, ACustomLocationWinsOnlyWhenSomethingIsThere) {
    writeFile(mac.onHost(bundleNotifier), "");
    writeFile(mac.onHost("/Library/Branding/Notifier"), "");

    EXPECT_EQ(paths.resolveNotifierPath(brandingWith(
                  [](auto& b) { b.customNotiferLocation = "/Library/Branding/Missing"; })),
              bundleNotifier);
    EXPECT_EQ(
        paths.resolveNotifierPath(brandingWith([](auto& b) { b.customNotiferLocation = ""; })),
        bundleNotifier);
    EXPECT_TRUE(mac.log.entries().empty());

    EXPECT_EQ(paths.resolveNotifierPath(brandingWith(
                  [](auto& b) { b.customNotiferLocation = "/Library/Branding/Notifier"; })),
              "/Library/Branding/Notifier");
    // Only a custom location that is used is logged, with one line naming it.
    EXPECT_EQ(
        mac.log.entries(),
        std::vector<std::string>{"✅ Using custom Notifier location: /Library/Branding/Notifier"});
}

// With nothing in the bundle every resolver gives an empty path; the notifier and the logo each
// log one warning, while the Nudge lookup logs nothing.
TEST_F(ResourcePathsTest, WithoutTheBundlesResourceThePathIsEmpty) {
    EXPECT_EQ(paths.resolveNotifierPath({BrandingSettings{}}), "");
    EXPECT_EQ(paths.resolveLogoPath({BrandingSettings{}}), "");
    EXPECT_EQ(paths.resolveNudgeExecutablePath(), "");
    EXPECT_EQ(
        mac.log.entries(),
        (std::vector<std::string>{
            "⚠️ Veltrane Notifier.app not found in bundle, falling back to global constant",
            "⚠️ Logo.png not found in bundle, falling back to global constant"}));
}

TEST_F(ResourcePathsTest, BundlePathsAndHomePaths) {
    writeFile(mac.onHost(resources + "/Logo.png"), "");
    std::filesystem::create_directories(mac.onHost(resources + "/Nudge.app"));
    EXPECT_EQ(paths.resolveLogoPath({BrandingSettings{}}), resources + "/Logo.png");
    EXPECT_EQ(paths.resolveNudgeExecutablePath(), resources + "/Nudge.app/Contents/MacOS/Nudge");
    // These two paths are built from alice's home and need no file to exist.
    EXPECT_EQ(paths.nudgeJSONPath(),
              "/Users/alice/Library/Preferences/com.github.macadmins.Nudge.json");
    EXPECT_EQ(paths.nudgeLaunchAgentPlistPath(),
              "/Users/alice/Library/LaunchAgents/com.github.macadmins.Nudge.plist");
    EXPECT_TRUE(mac.log.entries().empty());

    // The resources are removed after the lookup, yet the same Nudge path comes back, so the first
    // result is kept.
    std::filesystem::remove_all(mac.onHost(resources));
    EXPECT_EQ(paths.resolveNudgeExecutablePath(), resources + "/Nudge.app/Contents/MacOS/Nudge")
        << "looked up once, on first use";
}

// An icon file exists but no custom location names it, so nothing is found: there is no bundle or
// global fall back, and each call logs its own line again.
TEST_F(ResourcePathsTest, TheNotificationIconHasNoFallBack) {
    writeFile(mac.onHost("/Library/Branding/icon.png"), "");
    EXPECT_EQ(paths.resolveNotificationIconPath({BrandingSettings{}}), "");
    EXPECT_EQ(paths.resolveNotificationIconPath({BrandingSettings{}}), "");
    EXPECT_EQ(paths.resolveNotificationIconPath(brandingWith([](auto& b) {
        b.customNotificationIconLocation = "/Library/Branding/icon.png";
    })),
              "/Library/Branding/icon.png");
    EXPECT_EQ(
        mac.log.entries(),
        (std::vector<std::string>{"ℹ️ No notification icon found, proceeding without one",
                                  "ℹ️ No notification icon found, proceeding without one",
                                  "✅ Using custom Notification Icon: /Library/Branding/icon.png"}));
}

} // namespace
} // namespace veltrane::settings
