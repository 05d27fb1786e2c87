/*
 * Turns an aggregate into a tuple of copies of its members. memberCount gives the count at compile
 * time, and an if constexpr chain picks the one branch whose structured binding has that many
 * names. Only that branch is instantiated for a given type. Each branch binds the members by const
 * reference, then builds a std::tuple from the bindings by class template argument deduction. The
 * static_assert holds the count inside the range the branches spell out.
 */
#pragma once

#include "support/MemberCount.hpp"

#include <tuple>

namespace veltrane {

// The most members membersOf takes apart.
inline constexpr std::size_t mostBoundMembers = 20;

// Copies of the members of an aggregate without base classes, in their order, so that a table
// written as the members of a struct is listed without naming them again.
template <class Aggregate> constexpr auto membersOf(const Aggregate& value) {
    // Known at compile time, so it can both drive the static_assert and select the branch below.
    constexpr auto count = memberCount<Aggregate>;
    // A count of 0 (an empty struct) or one above 20 has no matching binding, so compilation stops
    // here with this message rather than falling through to the empty tuple.
    static_assert(count >= 1 && count <= mostBoundMembers,
                  "membersOf takes apart 1 to mostBoundMembers members");
    // A structured binding must name every member exactly once, so a declaration of any other size
    // would not compile; that is why each count needs its own branch instead of one shared
    // declaration.
    if constexpr (count == 1) {
        const auto& [m1] = value;
        // Deduction takes each binding by value, so the tuple holds copies whose types have no
        // const or reference.
        return std::tuple{m1};
    } else if constexpr (count == 2) {
        const auto& [m1, m2] = value;
        // For example, a struct of an int and a std::string gives std::tuple<int, std::string>, in
        // declaration order.
        return std::tuple{m1, m2};
    } else if constexpr (count == 3) {
        const auto& [m1, m2, m3] = value;
        return std::tuple{m1, m2, m3};
    } else if constexpr (count == 4) {
        const auto& [m1, m2, m3, m4] = value;
        return std::tuple{m1, m2, m3, m4};
    } else if constexpr (count == 5) {
        const auto& [m1, m2, m3, m4, m5] = value;
        return std::tuple{m1, m2, m3, m4, m5};
    } else if constexpr (count == 6) {
        const auto& [m1, m2, m3, m4, m5, m6] = value;
        return std::tuple{m1, m2, m3, m4, m5, m6};
    } else if constexpr (count == 7) {
        const auto& [m1, m2, m3, m4, m5, m6, m7] = value;
        return std::tuple{m1, m2, m3, m4, m5, m6, m7};
    } else if constexpr (count == 8) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8] = value;
        return std::tuple{m1, m2, m3, m4, m5, m6, m7, m8};
    } else if constexpr (count == 9) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9] = value;
        return std::tuple{m1, m2, m3, m4, m5, m6, m7, m8, m9};
    } else if constexpr (count == 10) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9, m10] = value;
        return std::tuple{m1, m2, m3, m4, m5, m6, m7, m8, m9, m10};
    } else if constexpr (count == 11) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11] = value;
        return std::tuple{m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11};
    } else if constexpr (count == 12) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12] = value;
        return std::tuple{m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12};
    } else if constexpr (count == 13) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13] = value;
        return std::tuple{m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13};
    } else if constexpr (count == 14) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14] = value;
        return std::tuple{m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14};
    } else if constexpr (count == 15) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15] = value;
        return std::tuple{m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15};
    } else if constexpr (count == 16) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16] = value;
        return std::tuple{m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16};
    } else if constexpr (count == 17) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17] =
            value;
        return std::tuple{m1,  m2,  m3,  m4,  m5,  m6,  m7,  m8, m9,
                          m10, m11, m12, m13, m14, m15, m16, m17};
    } else if constexpr (count == 18) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17,
                     m18] = value;
        return std::tuple{m1,  m2,  m3,  m4,  m5,  m6,  m7,  m8,  m9,
                          m10, m11, m12, m13, m14, m15, m16, m17, m18};
    } else if constexpr (count == 19) {
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17,
                     m18, m19] = value;
        return std::tuple{m1,  m2,  m3,  m4,  m5,  m6,  m7,  m8,  m9, m10,
                          m11, m12, m13, m14, m15, m16, m17, m18, m19};
    } else if constexpr (count == 20) {
        // This is the largest arity written out, matching mostBoundMembers; raising that constant
        // without adding branches would let larger aggregates pass the assertion and reach the
        // empty tuple.
        const auto& [m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15, m16, m17,
                     m18, m19, m20] = value;
        return std::tuple{m1,  m2,  m3,  m4,  m5,  m6,  m7,  m8,  m9,  m10,
                          m11, m12, m13, m14, m15, m16, m17, m18, m19, m20};
    } else {
        // Unreachable for any count the static_assert lets through.
        return std::tuple{};
    }
}

} // namespace veltrane
