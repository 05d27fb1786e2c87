#pragma once

#include "support/Expected.hpp"

#include <chrono>
#include <optional>
#include <string_view>
#include <unicode/udat.h>

namespace veltrane {

// An instant as the system's dates hold it, to the millisecond, over a range far wider than any
// date text.
using Moment = std::chrono::sys_time<std::chrono::milliseconds>;

// The instants a four-digit year can name: 0001-01-01T00:00:00.000Z to 9999-12-31T23:59:59.999Z.
bool hasFourDigitYear(Moment moment);

inline constexpr std::size_t longestDateText = 64;

// A fixed date pattern in UTC with the en_US_POSIX locale, as the platform's own date formatters
// read it. Not shareable between threads: keep one per thread.
class UtcDateFormat {
public:
    // An Error when ICU cannot be loaded or cannot make the format.
    static Expected<UtcDateFormat> open(std::u16string_view pattern);
    ~UtcDateFormat();
    UtcDateFormat(UtcDateFormat&& other) noexcept;
    UtcDateFormat& operator=(UtcDateFormat&&) = delete;
    UtcDateFormat(const UtcDateFormat&) = delete;
    UtcDateFormat& operator=(const UtcDateFormat&) = delete;

    // Strict: the whole text must match the pattern and name a real date with a four-digit year.
    // A text longer than longestDateText is refused before ICU sees it.
    [[nodiscard]] std::optional<Moment> parse(std::string_view text) const;

private:
    explicit UtcDateFormat(UDateFormat* format) : format_(format) {}

    UDateFormat* format_;
};

} // namespace veltrane
