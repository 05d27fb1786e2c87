#pragma once

#include <cstddef>
#include <utility>

namespace veltrane {

namespace member_count {

// Stands for a value of any member's type when an aggregate is initialised; never evaluated.
struct AnyMember {
    template <class T> operator T() const;
};

template <class T, std::size_t... Index>
constexpr bool initialisedBy(std::index_sequence<Index...>) {
    return requires {
        T{(void(Index), AnyMember{})...};
    };
}

template <class T, std::size_t Tried> constexpr std::size_t count() {
    if constexpr (initialisedBy<T>(std::make_index_sequence<Tried + 1>{})) {
        return count<T, Tried + 1>();
    } else {
        return Tried;
    }
}

} // namespace member_count

// The number of members of an aggregate without base classes: the most initialisers its braces
// take. A member that is itself an aggregate counts as one.
template <class Aggregate>
inline constexpr std::size_t memberCount = member_count::count<Aggregate, 0>();

} // namespace veltrane
