#pragma once

#include "plist/Value.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The README lists in tables what the code holds (the settings keys, the runtime state, the MDM
// scripts, the files it installs and removes); these helpers let a test hold each to the code.
namespace veltrane::testing {

std::string readmeText();

// Whether the README holds the table, character for character; when not, the message shows the
// table as the code gives it, to paste.
::testing::AssertionResult readmeHoldsTable(std::string_view what, const std::string& table);

// The README's text under the heading line, up to the next heading of its level or above.
std::string readmeSection(std::string_view heading);

// The cells of each row of the README table under this header line, the separator row left out.
std::vector<std::vector<std::string>> readmeTableRows(std::string_view header);

// The texts in backquotes in a cell.
std::vector<std::string> backquoted(std::string_view cell);

// A property-list value's type as the tables name it.
template <class T> constexpr std::string_view plistTypeName() {
    if constexpr (std::is_same_v<T, bool>) {
        return "Bool";
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return "Int";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "String";
    } else {
        static_assert(std::is_same_v<T, plist::Date>);
        return "Date";
    }
}

} // namespace veltrane::testing
