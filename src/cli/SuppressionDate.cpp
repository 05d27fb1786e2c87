#include "cli/SuppressionDate.hpp"

#include "support/LocalDates.hpp"
#include "support/Split.hpp"
#include "support/WholeNumber.hpp"

#include <array>

namespace veltrane::cli {

std::optional<Moment> parseSuppressionDate(std::string_view text, std::string_view timeZone) {
    const auto parts = splitAt(text, '/');
    if (parts.size() != 3) {
        return std::nullopt;
    }
    std::array<std::int64_t, 3> numbers{};
    for (std::size_t at = 0; at < parts.size(); ++at) {
        const auto number = parseWholeNumber(parts[at]);
        if (!number) {
            return std::nullopt;
        }
        numbers[at] = *number;
    }
    const auto [month, day, written] = numbers;
    const auto year = written < 100 ? written + 2000 : written;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 2000 || year > 2099) {
        return std::nullopt;
    }
    return momentOfLocalTime({static_cast<std::int32_t>(year), static_cast<std::int32_t>(month),
                              static_cast<std::int32_t>(day), 0, 0, 1},
                             timeZone);
}

} // namespace veltrane::cli
