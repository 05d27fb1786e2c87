#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace veltrane {

// A whole base-10 number as the system reads one out of a text: an optional "+" or "-" and one
// or more decimal digits, nothing else (no blanks), within the signed 64-bit range.
[[nodiscard]] std::optional<std::int64_t> parseWholeNumber(std::string_view text);

} // namespace veltrane
