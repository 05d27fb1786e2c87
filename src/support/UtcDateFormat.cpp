#include "support/UtcDateFormat.hpp"

#include "support/IcuLibrary.hpp"

#include <iterator>
#include <stdexcept>

namespace veltrane {

bool hasFourDigitYear(Moment moment) {
    using namespace std::chrono;
    constexpr Moment first = sys_days{year{1} / 1 / 1};
    constexpr Moment last = sys_days{year{9999} / 12 / 31} + days{1} - milliseconds{1};
    return moment >= first && moment <= last;
}

UtcDateFormat::UtcDateFormat(std::u16string_view pattern) {
    const auto& icu = icuLibrary();
    UErrorCode status = U_ZERO_ERROR;
    format_ = icu.udatOpen(UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX", u"GMT", -1, pattern.data(),
                           static_cast<int32_t>(pattern.size()), &status);
    if (U_FAILURE(status)) {
        // Only a broken ICU installation or pattern gets here; no date could be handled at all.
        throw std::runtime_error(std::string("ICU cannot make a date format: ") +
                                 icu.uErrorName(status));
    }
    icu.udatSetLenient(format_, false);
}

UtcDateFormat::~UtcDateFormat() {
    icuLibrary().udatClose(format_);
}

std::string UtcDateFormat::format(Moment moment) const {
    const auto& icu = icuLibrary();
    UChar text[64]; // the longest pattern's text is 29 units
    UErrorCode status = U_ZERO_ERROR;
    const auto length =
        icu.udatFormat(format_, static_cast<UDate>(moment.time_since_epoch().count()), text,
                       static_cast<int32_t>(std::size(text)), nullptr, &status);
    if (U_FAILURE(status)) {
        return {};
    }
    return icu.utf8({text, static_cast<std::size_t>(length)});
}

std::optional<Moment> UtcDateFormat::parse(std::string_view text) const {
    // No date text of the patterns in use comes near this; a longer one is someone's doing, and
    // ICU's number parsing is not to be trusted with it.
    if (text.size() > longestDateText) {
        return std::nullopt;
    }
    const auto& icu = icuLibrary();
    const auto unicode = icu.utf16(text);
    int32_t position = 0;
    UErrorCode status = U_ZERO_ERROR;
    const UDate parsed = icu.udatParse(format_, unicode.data(),
                                       static_cast<int32_t>(unicode.size()), &position, &status);
    // ICU stops before trailing text, which is no part of a date.
    if (U_FAILURE(status) || position != static_cast<int32_t>(unicode.size())) {
        return std::nullopt;
    }
    const Moment moment{std::chrono::milliseconds(static_cast<std::int64_t>(parsed))};
    return hasFourDigitYear(moment) ? std::optional(moment) : std::nullopt;
}

} // namespace veltrane
