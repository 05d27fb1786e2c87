#pragma once

#include "settings/AppSettings.hpp"

#include <string_view>
#include <tuple>

namespace veltrane::settings {

// One key of a settings dictionary and the field it fills. Whether the key is required follows
// from the field's type: a std::optional field is an optional key.
template <class Struct, class Member> struct Field {
    constexpr Field(std::string_view k, Member Struct::*m) : key(k), member(m) {}
    std::string_view key;
    Member Struct::*member;
};

// The keys of every settings dictionary, in the order of the model. The coder, the default file
// and the Settings window read the keys from here.
template <class Struct> struct Schema;

template <> struct Schema<MainSettings> {
    using S = MainSettings;
    static constexpr auto fields = std::tuple{
        Field{"enableEnrollmentGracePeriod", &S::enableEnrollmentGracePeriod},
        Field{"enrollmentGracePeriodDays", &S::enrollmentGracePeriodDays},
        Field{"enforceUpdateOnDay", &S::enforceUpdateOnDay},
        Field{"companyName", &S::companyName},
        Field{"dailyRunTime", &S::dailyRunTime},
        Field{"enableVeltraneLaunchAgent", &S::enableVeltraneLaunchAgent},
        Field{"enableNudgeLaunchAgent", &S::enableNudgeLaunchAgent},
        Field{"termsOfServiceAgreed", &S::termsOfServiceAgreed},
        Field{"disableNotifications", &S::disableNotifications},
        Field{"disableNudgeIntegration", &S::disableNudgeIntegration},
        Field{"disableNudgeSoftwareUpdateMatch", &S::disableNudgeSoftwareUpdateMatch},
        Field{"customPendingUpdateCommand", &S::customPendingUpdateCommand},
        Field{"customPastDueCommand", &S::customPastDueCommand},
        Field{"customEngineURL", &S::customEngineURL},
    };
};

template <> struct Schema<BrandingSettings> {
    using S = BrandingSettings;
    static constexpr auto fields = std::tuple{
        Field{"customNotiferLocation", &S::customNotiferLocation},
        Field{"customLogoLocation", &S::customLogoLocation},
        Field{"customNotificationIconLocation", &S::customNotificationIconLocation},
        Field{"customEnrollmentMessage", &S::customEnrollmentMessage},
    };
};

template <> struct Schema<NudgeOptionalFeatures> {
    using S = NudgeOptionalFeatures;
    static constexpr auto fields = std::tuple{
        Field{"acceptableApplicationBundleIDs", &S::acceptableApplicationBundleIDs},
        Field{"acceptableAssertionUsage", &S::acceptableAssertionUsage},
        Field{"acceptableCameraUsage", &S::acceptableCameraUsage},
        Field{"acceptableScreenSharingUsage", &S::acceptableScreenSharingUsage},
        Field{"aggressiveUserExperience", &S::aggressiveUserExperience},
        Field{"aggressiveUserFullScreenExperience", &S::aggressiveUserFullScreenExperience},
        Field{"allowMovableWindowDuringAggressiveUserExperience",
              &S::allowMovableWindowDuringAggressiveUserExperience},
        Field{"attemptToBlockApplicationLaunches", &S::attemptToBlockApplicationLaunches},
        Field{"blockedApplicationBundleIDs", &S::blockedApplicationBundleIDs},
        Field{"enforceMinorUpdates", &S::enforceMinorUpdates},
        Field{"terminateApplicationsOnLaunch", &S::terminateApplicationsOnLaunch},
    };
};

template <> struct Schema<NudgeOSVersionRequirements> {
    using S = NudgeOSVersionRequirements;
    static constexpr auto fields = std::tuple{
        Field{"actionButtonText", &S::actionButtonText},
        Field{"targetedOSVersionsRule", &S::targetedOSVersionsRule},
    };
};

template <> struct Schema<NudgeUpdateElements> {
    using S = NudgeUpdateElements;
    static constexpr auto fields = std::tuple{
        Field{"_language", &S::language},
        Field{"mainContentText", &S::mainContentText},
        Field{"mainHeader", &S::mainHeader},
        Field{"subHeader", &S::subHeader},
    };
};

template <> struct Schema<NudgeUserExperience> {
    using S = NudgeUserExperience;
    static constexpr auto fields = std::tuple{
        Field{"elapsedRefreshCycle", &S::elapsedRefreshCycle},
        Field{"noTimers", &S::noTimers},
        Field{"nudgeNagInterval", &S::nudgeNagInterval},
    };
};

template <> struct Schema<NudgeUserInterface> {
    using S = NudgeUserInterface;
    static constexpr auto fields = std::tuple{
        Field{"screenShotDarkPath", &S::screenShotDarkPath},
        Field{"screenShotLightPath", &S::screenShotLightPath},
        Field{"showDeferralCount", &S::showDeferralCount},
        Field{"simpleMode", &S::simpleMode},
        Field{"singleQuitButton", &S::singleQuitButton},
    };
};

template <> struct Schema<NudgeSettings> {
    using S = NudgeSettings;
    static constexpr auto fields = std::tuple{
        Field{"optionalFeatures", &S::optionalFeatures},
        Field{"osVersionRequirements", &S::osVersionRequirements},
        Field{"updateElements", &S::updateElements},
        Field{"updateElements_Major", &S::updateElements_Major},
        Field{"userExperience", &S::userExperience},
        Field{"userInterface", &S::userInterface},
    };
};

template <> struct Schema<MajorSettings> {
    using S = MajorSettings;
    static constexpr auto fields = std::tuple{
        Field{"enableMajorMode", &S::enableMajorMode},
        Field{"enableNudgeActionUpgradeButton", &S::enableNudgeActionUpgradeButton},
        Field{"enforceMajorReleaseDate", &S::enforceMajorReleaseDate},
        Field{"nudgeActionURL", &S::nudgeActionURL},
        Field{"majorVersionToEnforce", &S::majorVersionToEnforce},
        Field{"useStartOSInstall", &S::useStartOSInstall},
    };
};

template <> struct Schema<AppSettings> {
    using S = AppSettings;
    static constexpr auto fields = std::tuple{
        Field{"Main_Settings", &S::Main_Settings},
        Field{"Branding_Settings", &S::Branding_Settings},
        Field{"Nudge_Settings", &S::Nudge_Settings},
        Field{"Major_Settings", &S::Major_Settings},
    };
};

} // namespace veltrane::settings
