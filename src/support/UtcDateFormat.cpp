#include "support/UtcDateFormat.hpp"

#include "support/IcuLibrary.hpp"

#include <utility>

namespace veltrane {

bool hasFourDigitYear(Moment moment) {
    using namespace std::chrono;
    constexpr Moment first = sys_days{year{1} / 1 / 1};
    constexpr Moment last = sys_days{year{9999} / 12 / 31} + days{1} - milliseconds{1};
    return moment >= first && moment <= last;
}

Expected<UtcDateFormat> UtcDateFormat::open(std::u16string_view pattern) {
    const auto& icu = icuLibrary();
    if (!icu) {
        return icu.error();
    }
    UErrorCode status = U_ZERO_ERROR;
    auto* format = icu->udatOpen(UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX", u"GMT", -1,
                                 pattern.data(), static_cast<int32_t>(pattern.size()), &status);
    if (U_FAILURE(status)) {
        // Only a broken ICU installation or pattern gets here.
        return Error{std::string("ICU cannot make a date format: ") + icu->uErrorName(status)};
    }
    icu->udatSetLenient(format, false);
    return UtcDateFormat(format);
}

UtcDateFormat::UtcDateFormat(UtcDateFormat&& other) noexcept
    : format_(std::exchange(other.format_, nullptr)) {}

// A format exists only where ICU was loaded.
UtcDateFormat::~UtcDateFormat() {
    if (format_ != nullptr) {
        icuLibrary()->udatClose(format_);
    }
}

std::optional<Moment> UtcDateFormat::parse(std::string_view text) const {
    // No date text of the patterns in use comes near this; a longer one is someone's doing, and
    // ICU's number parsing is not to be trusted with it.
    if (text.size() > longestDateText) {
        return std::nullopt;
    }
    const auto& icu = *icuLibrary();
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
