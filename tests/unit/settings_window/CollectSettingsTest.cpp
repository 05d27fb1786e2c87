/*
 * Checks collectSettings, which reads the settings window's controls back into AppSettings. A test
 * presents loaded settings in a SettingsWindowModel on an InProcessMac platform, may edit controls
 * found by identifier in its registry, and compares model.collect() with the expected settings.
 * Edits reach only element 0 of each settings array. Further elements, and values with no control,
 * pass through as loaded. Untouched controls still normalize some values: bundle lists take the
 * bundleIDsText form, and absent branding texts become empty, which asCollected reproduces.
 * removeOptionalValues walks the schema to clear every optional field, nested ones included.
 */
#include "settings_window/model/CollectSettings.hpp"

#include "plist/DateConversion.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsSchema.hpp"
#include "settings_window/model/SettingsWindowModel.hpp"
#include "testkit/InProcessMac.hpp"
#include "unit/settings_window/MissingControls.hpp"

#include <gtest/gtest.h>

namespace veltrane::settings_window {
namespace {

using settings::AppSettings;

const std::string userSettings =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";

class CollectSettings : public ::testing::Test {
protected:
    AppSettings collected(const AppSettings& loaded) {
        // failOnMissingControl is the missing-control callback, so any control the model lacks
        // fails the test.
        SettingsWindowModel model(platform, testing::failOnMissingControl);
        model.present({loaded, userSettings});
        // collect must succeed here, since its result is dereferenced.
        return *model.collect();
    }

    testing::InProcessMac mac;
    platform::Platform platform = mac.platform();
    // A fixed date makes the defaults the same in every run.
    AppSettings defaults = settings::defaultSettings(plist::Date{800'000'000});
};

// Branding texts as the text fields show them when none is set.
const settings::BrandingSettings emptyBranding{.customNotiferLocation = "",
                                               .customLogoLocation = "",
                                               .customNotificationIconLocation = "",
                                               .customEnrollmentMessage = ""};

// Every optional value of the dictionary, and of those it holds, made absent, as the schema lists
// them.
template <class T> void removeOptionalValues(T& dictionary);
template <class Member> void removeOptionalValue(Member& member) {
    // Optionals are tested first, so an optional nested value is reset as a whole rather than
    // descended into.
    if constexpr (settings::OptionalTraits<Member>::value) {
        member.reset();
    } else if constexpr (settings::Described<Member>) {
        removeOptionalValues(member);
    } else if constexpr (settings::VectorTraits<Member>::value) {
        for (auto& element : member) {
            removeOptionalValues(element);
        }
    }
}
template <class T> void removeOptionalValues(T& dictionary) {
    // Applies removeOptionalValue to every schema field of T; the forward declaration above lets
    // the two templates call each other.
    std::apply([&](const auto&... field) { (removeOptionalValue(dictionary.*field.member), ...); },
               settings::Schema<T>::fields);
}

// What a plain save of the default file changes: the bundle lists take the list's own form and
// the absent branding texts become empty.
AppSettings asCollected(AppSettings settings) {
    // Only element 0 is normalized, because only its values are read from controls.
    auto& features = settings.Nudge_Settings.front().optionalFeatures;
    features.acceptableApplicationBundleIDs =
        bundleIDsText({"com.apple.systempreferences", "com.tinyspeck.slackmacgap", "us.zoom.xos",
                       "com.microsoft.teams"});
    features.blockedApplicationBundleIDs =
        bundleIDsText({"com.apple.Terminal", "com.googlecode.iterm2", "com.apple.ActivityMonitor",
                       "com.1password.1password", "com.lastpass.LastPass",
                       "com.apple.keychainaccess", "com.apple.Passwords"});
    settings.Branding_Settings.front() = emptyBranding;
    return settings;
}

TEST_F(CollectSettings, UntouchedControlsGiveBackTheDefaultSettings) {
    EXPECT_EQ(collected(defaults), asCollected(defaults));
}

TEST_F(CollectSettings, AbsentValuesComeBackAsTheControlsShowThem) {
    auto loaded = defaults;
    // Required keys survive, so the expected major element keeps majorVersionToEnforce from the
    // defaults.
    removeOptionalValues(loaded);

    // The values without a control stay absent. No time and no date: a plain save switches
    // neither daily runs nor a deadline on.
    auto expected = defaults;
    expected.Main_Settings.front().dailyRunTime.reset();
    expected.Branding_Settings.front() = emptyBranding;
    // Absent booleans come back false as the checkboxes show them, lists come back as empty text,
    // and enforceMinorUpdates has no control, so it stays absent.
    expected.Nudge_Settings.front().optionalFeatures = {
        .acceptableApplicationBundleIDs = "",
        .acceptableAssertionUsage = false,
        .acceptableCameraUsage = false,
        .acceptableScreenSharingUsage = false,
        .aggressiveUserExperience = false,
        .aggressiveUserFullScreenExperience = false,
        .allowMovableWindowDuringAggressiveUserExperience = false,
        .attemptToBlockApplicationLaunches = false,
        .blockedApplicationBundleIDs = "",
        .enforceMinorUpdates = std::nullopt,
        .terminateApplicationsOnLaunch = false};
    // Absent texts come back empty, while enforceMajorReleaseDate and useStartOSInstall stay
    // absent.
    expected.Major_Settings.front() = {.enableMajorMode = false,
                                       .enableNudgeActionUpgradeButton = false,
                                       .enforceMajorReleaseDate = std::nullopt,
                                       .nudgeActionURL = "",
                                       .majorVersionToEnforce = 26,
                                       .useStartOSInstall = std::nullopt};
    EXPECT_EQ(collected(loaded), expected);
}

TEST_F(CollectSettings, ValuesWithoutAControlAndFurtherElementsPassThrough) {
    auto loaded = defaults;
    auto& main = loaded.Main_Settings.front();
    // These values have no control, so collect must return them as loaded.
    main.termsOfServiceAgreed = true;
    main.customEngineURL = "https://engine.example/";
    loaded.Nudge_Settings.front().optionalFeatures.enforceMinorUpdates = false;
    loaded.Nudge_Settings.front().userInterface.showDeferralCount = true;
    loaded.Major_Settings.front().useStartOSInstall = true;
    // The second elements are built from another date and without a daily run time, so they differ
    // from element 0.
    auto second = settings::defaultSettings(plist::Date{1});
    second.Main_Settings.front().companyName = "Second";
    second.Main_Settings.front().dailyRunTime.reset();
    loaded.Main_Settings.push_back(second.main());
    // The second branding element keeps its absent texts, because only element 0 is normalized.
    loaded.Branding_Settings.push_back({.customNotiferLocation = "/a",
                                        .customLogoLocation = std::nullopt,
                                        .customNotificationIconLocation = "/c",
                                        .customEnrollmentMessage = std::nullopt});
    loaded.Nudge_Settings.push_back(second.nudge());
    loaded.Major_Settings.push_back(second.major());

    EXPECT_EQ(collected(loaded), asCollected(loaded));
}

// Each missing control is reported once; a value saved for want of its control would be one
// nobody chose.
TEST_F(CollectSettings, AMissingOrMismatchedControlKeepsItsLoadedValueAndIsReported) {
    std::vector<std::string> reported;
    // The registry reports each missing or wrongly typed control through its callback.
    ControlRegistry registry(
        [&](std::string_view identifier) { reported.emplace_back(identifier); });
    // companyName is a checkbox here and enableNudgeLaunchAgent is a text field, the opposite of
    // their rows' kinds.
    registry.put("companyName", CheckboxModel{true});
    registry.put("enableNudgeLaunchAgent", TextModel{"on"});
    auto loaded = defaults;
    loaded.Main_Settings.front().enableNudgeLaunchAgent = true;
    loaded.Main_Settings.front().disableNudgeIntegration = true;
    loaded.Nudge_Settings.front().optionalFeatures.acceptableAssertionUsage.reset();

    // Every value, including the reset acceptableAssertionUsage, stays as loaded.
    EXPECT_EQ(collectSettings(loaded, registry), loaded);
    std::vector<std::string> everyRow;
    for (const auto* row : settingsRows()) {
        everyRow.emplace_back(row->identifier);
    }
    // The reports come in settingsRows order, one per row.
    EXPECT_EQ(reported, everyRow);
}

TEST_F(CollectSettings, EditsReachElementZero) {
    SettingsWindowModel model(platform, testing::failOnMissingControl);
    auto loaded = defaults;
    // A second, identical Main element shows that edits reach only element 0.
    loaded.Main_Settings.push_back(defaults.main());
    model.present({loaded, userSettings});
    const auto& registry = model.registry();
    registry.find<TextModel>("companyName")->text = "Dorvik";
    // One step up, so the expected value is 6.
    registry.find<StepperModel>("enforceUpdateOnDay")->step(+1);
    // Hour 9, minute 5 is stored as the zero-padded text 09:05.
    registry.find<TimeOfDayModel>("dailyRunTime")->pick({9, 5});
    registry.find<CheckboxModel>("major_enableMajorMode")->checked = true;
    // Removes the first blocked entry, com.apple.Terminal.
    EXPECT_TRUE(
        registry.find<BundleListModel>("nudge_optional_blockedApplicationBundleIDs")->remove(0));
    // Line breaks and the non-breaking space are kept as typed.
    registry.find<TextModel>("nudge_update_mainContentText")->text = "Line 1\nLine\u00a02";
    registry.find<TextModel>("branding_customLogoLocation")->text = "/usr/local/images/logo.png";

    // Starts from asCollected, because untouched controls still normalize the lists and branding
    // texts.
    auto expected = asCollected(loaded);
    auto& main = expected.Main_Settings.front();
    main.companyName = "Dorvik";
    main.enforceUpdateOnDay = 6;
    main.dailyRunTime = "09:05";
    expected.Major_Settings.front().enableMajorMode = true;
    auto& nudge = expected.Nudge_Settings.front();
    nudge.optionalFeatures.blockedApplicationBundleIDs = bundleIDsText(
        {"com.googlecode.iterm2", "com.apple.ActivityMonitor", "com.1password.1password",
         "com.lastpass.LastPass", "com.apple.keychainaccess", "com.apple.Passwords"});
    nudge.updateElements.mainContentText = "Line 1\nLine\u00a02";
    expected.Branding_Settings.front().customLogoLocation = "/usr/local/images/logo.png";
    EXPECT_EQ(*model.collect(), expected);
}

} // namespace
} // namespace veltrane::settings_window
