/*
 * Builds default settings by walking each struct's schema field list and filling every member from
 * its declared initial value. It recurses into nested described structs and single-element arrays.
 * majorUpdateElementsDefaults starts from the ordinary update elements and rewrites their header
 * and main text.
 */
#include "settings/DefaultSettings.hpp"

#include "settings/SettingsSchema.hpp"

namespace veltrane::settings {
namespace {

template <class T> T defaultsOf(plist::Date now);

// Chooses by member type at compile time. A date is now only when its default says WhenWritten. A
// described struct uses its initializer or else its own schema defaults. A vector gets one default
// element. An optional string stays absent when no initial text is given.
template <class Member> Member defaultValue(const DefaultOf<Member>& initial, plist::Date now) {
    if constexpr (std::is_same_v<Member, std::optional<plist::Date>>) {
        return initial == DateDefault::WhenWritten ? std::optional(now) : std::nullopt;
    } else if constexpr (Described<Member>) {
        return initial != nullptr ? initial() : defaultsOf<Member>(now);
    } else if constexpr (VectorTraits<Member>::value) {
        return Member{defaultsOf<typename Member::value_type>(now)};
    } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
        return initial ? std::optional<std::string>(*initial) : std::nullopt;
    } else {
        return Member(initial);
    }
}

template <class T> T defaultsOf(plist::Date now) {
    T value;
    std::apply(
        [&](const auto&... field) {
            ((value.*field.member =
                  defaultValue<std::remove_cvref_t<decltype(value.*field.member)>>(field.initial,
                                                                                   now)),
             ...);
        },
        Schema<T>::fields);
    return value;
}

} // namespace

NudgeUpdateElements majorUpdateElementsDefaults() {
    auto elements = defaultsOf<NudgeUpdateElements>(plist::Date{});
    elements.mainContentText =
        "Your Mac now requires an upgrade to a newer macOS release. " + elements.mainContentText;
    elements.mainHeader = "A macOS Upgrade is now required.";
    return elements;
}

AppSettings defaultSettings(plist::Date now) {
    return defaultsOf<AppSettings>(now);
}

} // namespace veltrane::settings
