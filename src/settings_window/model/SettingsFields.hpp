#pragma once

#include "settings/SettingsSchema.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace veltrane::settings_window {

// The field of the settings tree that a control edits; its type gives the read-back rule.
using FieldRef = std::variant<bool*, std::optional<bool>*, std::int64_t*, std::string*,
                              std::optional<std::string>*, std::optional<plist::Date>*>;

// Not defined: the compile-time code below calls them where the table is wrong, which no constant
// can.
void textLongerThanAKeyPath();
void dictionaryWithoutIdentifierPrefix();

// Text built at compile time and kept in a constant, so that views of it live as long as the
// program.
struct FixedText {
    std::array<char, 96> characters{};
    std::size_t size = 0;

    consteval FixedText& operator+=(std::string_view text) {
        if (size + text.size() > characters.size()) {
            textLongerThanAKeyPath();
        }
        std::ranges::copy(text, characters.begin() + static_cast<std::ptrdiff_t>(size));
        size += text.size();
        return *this;
    }
    constexpr std::string_view view() const { return {characters.data(), size}; }
};

// The identifier a settings value's control goes by, from the value's key path
// ("Nudge_Settings.userInterface.simpleMode"): a field of Main_Settings and majorVersionToEnforce
// use the key itself, the others the key after a prefix for the dictionary that holds it.
// "_language" is named "language" and the misspelt notifier key is named right.
consteval FixedText identifierFor(std::string_view keyPath) {
    constexpr std::pair<std::string_view, std::string_view> prefixes[] = {
        {"Main_Settings", ""},
        {"Branding_Settings", "branding_"},
        {"Major_Settings", "major_"},
        {"Nudge_Settings.updateElements_Major", "major_update_"},
        {"Nudge_Settings.optionalFeatures", "nudge_optional_"},
        {"Nudge_Settings.osVersionRequirements", "nudge_os_"},
        {"Nudge_Settings.updateElements", "nudge_update_"},
        {"Nudge_Settings.userExperience", "nudge_ux_"},
        {"Nudge_Settings.userInterface", "nudge_ui_"},
    };
    const auto dot = keyPath.rfind('.');
    const auto dictionary = keyPath.substr(0, dot);
    const auto key = keyPath.substr(dot + 1);
    FixedText identifier;
    if (key == "majorVersionToEnforce") {
        return identifier += key;
    }
    const auto* prefix = std::ranges::find(prefixes, dictionary,
                                           &std::pair<std::string_view, std::string_view>::first);
    if (prefix == std::end(prefixes)) {
        dictionaryWithoutIdentifierPrefix();
        return identifier;
    }
    identifier += prefix->second;
    return identifier += key == "_language"               ? "language"
                         : key == "customNotiferLocation" ? "customNotifierLocation"
                                                          : key;
}

namespace fields {

// A dictionary of the tree is entered at its array's element 0.
template <class T> constexpr T& entered(T& value) {
    return value;
}
template <class T> constexpr T& entered(std::vector<T>& value) {
    return value.front();
}

template <auto First, auto... Rest, class From> constexpr auto& reach(From& from) {
    auto& value = entered(from.*First);
    if constexpr (sizeof...(Rest) == 0) {
        return value;
    } else {
        return reach<Rest...>(value);
    }
}

template <auto... Path> consteval FixedText keyPathOf() {
    FixedText path;
    ((path += path.size == 0 ? "" : ".", path += settings::keyOf<Path>()), ...);
    return path;
}

template <auto... Path> inline constexpr FixedText keyPath = keyPathOf<Path...>();
template <auto... Path>
inline constexpr FixedText identifier = identifierFor(keyPath<Path...>.view());

} // namespace fields

// The value at the path of members from the tree's root, each array entered at element 0.
template <auto... Path>
using FieldAt =
    std::remove_cvref_t<decltype(fields::reach<Path...>(std::declval<settings::AppSettings&>()))>;

// The field at the path in element 0 of its arrays.
template <auto... Path> FieldRef fieldIn(settings::AppSettings& settings) {
    return &fields::reach<Path...>(settings);
}

} // namespace veltrane::settings_window
