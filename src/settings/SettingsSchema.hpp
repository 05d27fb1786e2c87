#pragma once

#include "settings/AppSettings.hpp"
#include "support/MemberCount.hpp"
#include "support/SameKind.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

namespace veltrane::settings {

template <class Struct> struct Schema;

// Element is the type a key's value decodes to: T itself, or what an optional T holds.
template <class T> struct OptionalTraits : std::false_type { using Element = T; };
template <class T> struct OptionalTraits<std::optional<T>> : std::true_type { using Element = T; };
template <class T> struct VectorTraits : std::false_type {};
template <class T> struct VectorTraits<std::vector<T>> : std::true_type { using Element = T; };

// A structure with a schema of its own: a dictionary of the settings file.
template <class T>
concept Described = requires {
    Schema<T>::fields;
};

// Where the default file gets an enforcement date: it leaves the key out, or writes the moment
// it is written.
enum class DateDefault { Absent, WhenWritten };

// What the default file holds for a field of this type. A nested dictionary takes its own
// schema's defaults unless the field names a function giving others; an array holds one
// element of defaults.
template <class T> struct DefaultFor {
    using Type = std::conditional_t<std::is_same_v<T, std::string>, std::string_view, T>;
};
template <class T> struct DefaultFor<std::optional<T>> {
    using Type = std::optional<typename DefaultFor<T>::Type>;
};
template <> struct DefaultFor<std::optional<plist::Date>> { using Type = DateDefault; };
template <Described T> struct DefaultFor<T> { using Type = T (*)(); };
template <class T> struct DefaultFor<std::vector<T>> { using Type = std::nullptr_t; };
template <class T> using DefaultOf = typename DefaultFor<T>::Type;

// Whether a D may be written as the default of a field of type Member: a value of the default's
// own type (see SameKind: a text or a number for a boolean, or a text for a number, is none),
// std::nullopt for an optional field, nullptr or a function for a nested dictionary.
template <class D, class Member> struct IsDefaultFor {
    static constexpr bool value = SameKind<D, DefaultOf<Member>>;
};
template <class D, class T> struct IsDefaultFor<D, std::optional<T>> {
    static constexpr bool value = std::is_same_v<D, std::nullopt_t> || SameKind<D, DefaultOf<T>>;
};
template <class D> struct IsDefaultFor<D, std::optional<plist::Date>> {
    static constexpr bool value = std::is_same_v<D, DateDefault>;
};
template <class D, Described T> struct IsDefaultFor<D, T> {
    static constexpr bool value = std::is_same_v<D, std::nullptr_t> || std::is_same_v<D, T (*)()>;
};

// The default as the schema holds it; a default of another type fails here, with nothing else.
template <class Member, class D> constexpr DefaultOf<Member> checkedDefault(D initial) {
    static_assert(IsDefaultFor<D, Member>::value, "the default is not of the field's type");
    if constexpr (IsDefaultFor<D, Member>::value) {
        return DefaultOf<Member>(initial);
    } else {
        return {};
    }
}

// One key of a settings dictionary: the field it fills, what the default file holds and what it
// means. Whether the key is required follows from the field's type: a std::optional field is an
// optional key.
template <class Struct, class Member> struct Field {
    constexpr Field(std::string_view k, Member Struct::*m) : key(k), member(m), initial{} {}
    template <class D>
    constexpr Field(std::string_view k, Member Struct::*m, D d, std::string_view what = {})
        : key(k), member(m), initial(checkedDefault<Member>(d)), meaning(what) {}
    std::string_view key;
    Member Struct::*member;
    DefaultOf<Member> initial;
    std::string_view meaning;
};

template <class Struct, class A, class B> constexpr bool sameMember(A Struct::*a, B Struct::*b) {
    if constexpr (std::is_same_v<A, B>) {
        return a == b;
    } else {
        return false;
    }
}

// Not defined: a schema whose two fields fill one member calls it, which no constant can.
void twoFieldsOfTheSchemaFillOneMember();

// A schema's fields, one for each member of the dictionary: a member without one would be neither
// read, written nor shown, and one with two would be read from either key.
template <class Struct, class... Member>
consteval std::tuple<Field<Struct, Member>...> fieldsOf(Field<Struct, Member>... fields) {
    static_assert(sizeof...(Member) == memberCount<Struct>,
                  "a member of the dictionary has no field in its schema");
    // Each field pairs with itself; any other pair is two fields of one member.
    const auto pairsWith = [&](const auto& field) {
        return ((sameMember(field.member, fields.member) ? std::size_t{1} : 0) + ...);
    };
    const auto pairs = (pairsWith(fields) + ...);
    if (pairs != sizeof...(Member)) {
        twoFieldsOfTheSchemaFillOneMember();
    }
    return {fields...};
}

template <class> struct MemberPointer;
template <class Owner, class Member> struct MemberPointer<Member Owner::*> {
    using Struct = Owner;
};

// The member's key in its dictionary's schema, which has a field for every member.
template <auto Member> consteval std::string_view keyOf() {
    std::string_view key;
    std::apply(
        [&](const auto&... field) {
            ((key = sameMember(field.member, Member) ? field.key : key), ...);
        },
        Schema<typename MemberPointer<decltype(Member)>::Struct>::fields);
    return key;
}

// "\n" in these texts is a backslash and the letter n: Nudge reads them as JSON line breaks.
inline constexpr std::string_view updateBodyText =
    R"(A fully up-to-date device is required to ensure that IT can accurately protect your device.\n\nTo begin the update, simply click on the Update button and follow the provided steps\n\nIf you experience any issues during the update, please reach out to your suppport desk.)";

// The update elements of Major Mode, whose texts differ from the minor update's.
NudgeUpdateElements majorUpdateElementsDefaults();

// The keys of every settings dictionary, in the order of the model, with the default file's
// values. The coder, the default file and the settings-key table of the README read them here.

template <> struct Schema<MainSettings> {
    using S = MainSettings;
    static constexpr auto fields = fieldsOf<S>(
        Field{"enableEnrollmentGracePeriod", &S::enableEnrollmentGracePeriod, true,
              "the enrollment grace period is honoured: no reminders or Nudge until it ends"},
        Field{"enrollmentGracePeriodDays", &S::enrollmentGracePeriodDays, 1,
              "length of the grace period in days, counted from the first check on the Mac"},
        Field{"enforceUpdateOnDay", &S::enforceUpdateOnDay, 5,
              "days after the target version's release date at which enforcement begins"},
        Field{"companyName", &S::companyName, "Veltrane",
              "organisation named in the menu and the enrollment notice"},
        Field{"dailyRunTime", &S::dailyRunTime, "10:00",
              "time of the daily check, \"HH:mm\"; absent or unreadable: no scheduled checks"},
        Field{"enableVeltraneLaunchAgent", &S::enableVeltraneLaunchAgent, false,
              "install the agent's own per-user LaunchAgent, which keeps it running"},
        Field{"enableNudgeLaunchAgent", &S::enableNudgeLaunchAgent, false,
              "start Nudge through its per-user LaunchAgent instead of directly"},
        Field{"termsOfServiceAgreed", &S::termsOfServiceAgreed, false,
              "the Terms of Service have been agreed to"},
        Field{"disableNotifications", &S::disableNotifications, false,
              "no reminder or enrollment dialogs are shown"},
        Field{"disableNudgeIntegration", &S::disableNudgeIntegration, false,
              "no Nudge configuration, LaunchAgent or launch"},
        Field{"disableNudgeSoftwareUpdateMatch", &S::disableNudgeSoftwareUpdateMatch, false,
              "skip the check that `softwareupdate --list` offers the update before Nudge"},
        Field{"customPendingUpdateCommand", &S::customPendingUpdateCommand, "",
              "shell command run on reminder days"},
        Field{"customPastDueCommand", &S::customPastDueCommand, "",
              "shell command run from the deadline on"},
        Field{"customEngineURL", &S::customEngineURL, std::nullopt,
              "base address of the update-information service, tried before the built-in ones"});
};

template <> struct Schema<BrandingSettings> {
    using S = BrandingSettings;
    static constexpr auto fields =
        fieldsOf<S>(Field{"customNotiferLocation", &S::customNotiferLocation, std::nullopt,
                          "path of the notifier executable (the key is spelt so)"},
                    Field{"customLogoLocation", &S::customLogoLocation, std::nullopt,
                          "path of the logo shown inside Nudge"},
                    Field{"customNotificationIconLocation", &S::customNotificationIconLocation,
                          std::nullopt, "path of the icon shown in the reminder dialogs"},
                    Field{"customEnrollmentMessage", &S::customEnrollmentMessage, std::nullopt,
                          "replaces the enrollment notice's subtitle when not empty"});
};

template <> struct Schema<NudgeOptionalFeatures> {
    using S = NudgeOptionalFeatures;
    static constexpr auto fields = fieldsOf<S>(
        Field{"acceptableApplicationBundleIDs", &S::acceptableApplicationBundleIDs,
              R"([
      "com.apple.systempreferences",
      "com.tinyspeck.slackmacgap",
      "us.zoom.xos",
      "com.microsoft.teams"
])",
              "text of a JSON array of the applications that may stay in front of Nudge"},
        Field{"acceptableAssertionUsage", &S::acceptableAssertionUsage, false,
              "copied into Nudge's configuration"},
        Field{"acceptableCameraUsage", &S::acceptableCameraUsage, true,
              "copied into Nudge's configuration"},
        Field{"acceptableScreenSharingUsage", &S::acceptableScreenSharingUsage, true,
              "copied into Nudge's configuration"},
        Field{"aggressiveUserExperience", &S::aggressiveUserExperience, false,
              "copied into Nudge's configuration"},
        Field{"aggressiveUserFullScreenExperience", &S::aggressiveUserFullScreenExperience, true,
              "copied into Nudge's configuration"},
        Field{"allowMovableWindowDuringAggressiveUserExperience",
              &S::allowMovableWindowDuringAggressiveUserExperience, true,
              "copied into Nudge's configuration"},
        Field{"attemptToBlockApplicationLaunches", &S::attemptToBlockApplicationLaunches, true,
              "copied into Nudge's configuration"},
        Field{"blockedApplicationBundleIDs", &S::blockedApplicationBundleIDs,
              R"([
      "com.apple.Terminal",
      "com.googlecode.iterm2",
      "com.apple.ActivityMonitor",
      "com.1password.1password",
      "com.lastpass.LastPass",
      "com.apple.keychainaccess",
      "com.apple.Passwords"
])",
              "text of a JSON array of the applications Nudge blocks while it enforces"},
        Field{"enforceMinorUpdates", &S::enforceMinorUpdates, true,
              "copied into Nudge's configuration"},
        Field{"terminateApplicationsOnLaunch", &S::terminateApplicationsOnLaunch, true,
              "copied into Nudge's configuration"});
};

template <> struct Schema<NudgeOSVersionRequirements> {
    using S = NudgeOSVersionRequirements;
    static constexpr auto fields = fieldsOf<S>(
        Field{"actionButtonText", &S::actionButtonText, "Update", "title of Nudge's action button"},
        Field{"targetedOSVersionsRule", &S::targetedOSVersionsRule, "default",
              "which Macs Nudge's requirement applies to"});
};

template <> struct Schema<NudgeUpdateElements> {
    using S = NudgeUpdateElements;
    static constexpr auto fields = fieldsOf<S>(
        Field{"_language", &S::language, "en", "language of Nudge's texts"},
        Field{"mainContentText", &S::mainContentText, updateBodyText, "Nudge's body text"},
        Field{"mainHeader", &S::mainHeader, "Your Mac requires updates!", "Nudge's title"},
        Field{"subHeader", &S::subHeader, "A friendly reminder from Veltrane", "Nudge's subtitle"});
};

template <> struct Schema<NudgeUserExperience> {
    using S = NudgeUserExperience;
    static constexpr auto fields =
        fieldsOf<S>(Field{"elapsedRefreshCycle", &S::elapsedRefreshCycle, 1800,
                          "seconds; copied into Nudge's configuration"},
                    Field{"noTimers", &S::noTimers, false, "copied into Nudge's configuration"},
                    Field{"nudgeNagInterval", &S::nudgeNagInterval, 900,
                          "seconds between starts of Nudge by its LaunchAgent"});
};

template <> struct Schema<NudgeUserInterface> {
    using S = NudgeUserInterface;
    static constexpr auto fields =
        fieldsOf<S>(Field{"screenShotDarkPath", &S::screenShotDarkPath, "",
                          "screenshot Nudge shows in dark mode"},
                    Field{"screenShotLightPath", &S::screenShotLightPath, "",
                          "screenshot Nudge shows in light mode"},
                    Field{"showDeferralCount", &S::showDeferralCount, false,
                          "copied into Nudge's configuration"},
                    Field{"simpleMode", &S::simpleMode, false, "copied into Nudge's configuration"},
                    Field{"singleQuitButton", &S::singleQuitButton, false,
                          "copied into Nudge's configuration"});
};

template <> struct Schema<NudgeSettings> {
    using S = NudgeSettings;
    static constexpr auto fields = fieldsOf<S>(
        Field{"optionalFeatures", &S::optionalFeatures},
        Field{"osVersionRequirements", &S::osVersionRequirements},
        Field{"updateElements", &S::updateElements, nullptr, "texts of the minor update"},
        Field{"updateElements_Major", &S::updateElements_Major, majorUpdateElementsDefaults,
              "texts of the Major Mode upgrade"},
        Field{"userExperience", &S::userExperience}, Field{"userInterface", &S::userInterface});
};

template <> struct Schema<MajorSettings> {
    using S = MajorSettings;
    static constexpr auto fields = fieldsOf<S>(
        Field{"enableMajorMode", &S::enableMajorMode, false,
              "enforce an upgrade to `majorVersionToEnforce` instead of minor updates"},
        Field{"enableNudgeActionUpgradeButton", &S::enableNudgeActionUpgradeButton, false,
              "Nudge's action button opens `nudgeActionURL`"},
        Field{"enforceMajorReleaseDate", &S::enforceMajorReleaseDate, DateDefault::WhenWritten,
              "enforcement date of the upgrade; absent: the Major Mode run fails"},
        Field{"nudgeActionURL", &S::nudgeActionURL, "jamfselfservice://content or munki://updates",
              "address Nudge's action button opens"},
        Field{"majorVersionToEnforce", &S::majorVersionToEnforce, 26,
              "the macOS major release to enforce"},
        Field{"useStartOSInstall", &S::useStartOSInstall, false,
              "kept through reading and writing; nothing acts on it"});
};

template <> struct Schema<AppSettings> {
    using S = AppSettings;
    static constexpr auto fields = fieldsOf<S>(Field{"Main_Settings", &S::Main_Settings},
                                               Field{"Branding_Settings", &S::Branding_Settings},
                                               Field{"Nudge_Settings", &S::Nudge_Settings},
                                               Field{"Major_Settings", &S::Major_Settings});
};

} // namespace veltrane::settings
