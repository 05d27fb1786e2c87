/*
 * Splits at dots and insists that each part is a plain unsigned decimal without leading zeros,
 * then requires a nonzero minor or patch number.
 */
#include "cli/SkipVersion.hpp"

#include "support/Split.hpp"
#include "support/WholeNumber.hpp"

#include <vector>

namespace veltrane::cli {

bool isValidSkipVersion(std::string_view text) {
    const auto parts = splitAt(text, '.');
    if (parts.size() != 2 && parts.size() != 3) {
        return false;
    }
    std::vector<std::int64_t> numbers;
    for (const auto part : parts) {
        const auto number = parseWholeNumber(part);
        // Signs and leading zeros are refused here rather than left to parseWholeNumber; "0" alone
        // passes, so 15.0.1 is accepted and 15.00.1 is not.
        const bool plainDigits = !part.starts_with('+') && !part.starts_with('-') &&
                                 (!part.starts_with('0') || part == "0");
        if (!number || !plainDigits) {
            return false;
        }
        numbers.push_back(*number);
    }
    return numbers[1] != 0 || (numbers.size() == 3 && numbers[2] != 0);
}

} // namespace veltrane::cli
