#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace veltrane {

namespace same_kind {

template <class V>
concept Text = std::same_as<V, std::string> || std::same_as<V, std::string_view> ||
    std::same_as<V, const char*>;

// Integer literals are int: a signed integer stands for a 64-bit one, a character does not.
template <class V>
concept Integer = std::signed_integral<V> && !std::same_as<V, char> &&
                  !std::same_as<V, signed char> && !std::same_as<V, wchar_t>;

} // namespace same_kind

// Whether a value of type V stands for a T as it is: V is T, or both are texts, or both are
// integers. A boolean from a number or a pointer, or a number from a text, is not one.
template <class V, class T>
concept SameKind = std::same_as<std::decay_t<V>, T> ||
                   (same_kind::Text<std::decay_t<V>>&& same_kind::Text<T>) ||
                   (same_kind::Integer<std::decay_t<V>> && std::same_as<T, std::int64_t>);

} // namespace veltrane
