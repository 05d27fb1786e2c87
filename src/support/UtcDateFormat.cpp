#include "support/UtcDateFormat.hpp"

#include "support/IcuLibrary.hpp"

#include <utility>

namespace veltrane {

namespace {

constexpr Moment firstOfYearOne = std::chrono::sys_days{std::chrono::year{1} / 1 / 1};

} // namespace

bool hasFourDigitYear(Moment moment) {
    using namespace std::chrono;
    constexpr Moment last = sys_days{year{9999} / 12 / 31} + days{1} - milliseconds{1};
    return moment >= firstOfYearOne && moment <= last;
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
    UtcDateFormat made(format);
    // Read proleptic Gregorian, as the fixed UTC texts are written: ICU's calendar would take the
    // years before 1582 as Julian, and a date read back would move by days.
    auto* calendar = icu->ucalOpen(u"GMT", -1, "en_US_POSIX", UCAL_GREGORIAN, &status);
    icu->ucalSetGregorianChange(
        calendar, static_cast<UDate>(firstOfYearOne.time_since_epoch().count()), &status);
    if (U_SUCCESS(status)) {
        icu->udatSetCalendar(format, calendar);
    }
    if (calendar != nullptr) {
        icu->ucalClose(calendar);
    }
    if (U_FAILURE(status)) {
        return Error{std::string("ICU cannot make a calendar: ") + icu->uErrorName(status)};
    }
    // After the calendar, which carries the setting.
    icu->udatSetLenient(format, false);
    return made;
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
