/*
 * Reads a signed decimal integer strictly, checking its characters before std::from_chars converts
 * them.
 */
#include "support/WholeNumber.hpp"

#include <charconv>

namespace veltrane {

std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    const bool plus = text.starts_with('+');
    const auto digits = text.substr(plus || text.starts_with('-') ? 1 : 0);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    // from_chars takes a leading '-' but not '+', so the '+' is dropped and the '-' kept; "+-5"
    // has already failed the digit check.
    const auto number = plus ? digits : text;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value too large, such as 9223372036854775808, is refused here as out of range.
    if (error != std::errc{} || end != number.data() + number.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace veltrane
