#include "support/LocalDates.hpp"

#include <memory>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace veltrane {
namespace {

icu::TimeZone* zoneNamed(std::string_view name) {
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
        icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))));
}

icu::Locale localeOf(std::string_view language) {
    UErrorCode status = U_ZERO_ERROR;
    auto locale = icu::Locale::forLanguageTag(
        icu::StringPiece(language.data(), static_cast<int32_t>(language.size())), status);
    if (U_FAILURE(status) || locale.isBogus() || std::string_view(locale.getLanguage()).empty()) {
        return icu::Locale::getEnglish();
    }
    return locale;
}

std::string dateText(Moment moment, std::string_view timeZone, std::string_view language,
                     icu::DateFormat::EStyle style) {
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(style, localeOf(language)));
    if (!format) {
        return {}; // only without ICU's locale data
    }
    format->adoptTimeZone(zoneNamed(timeZone));
    icu::UnicodeString text;
    format->format(static_cast<UDate>(moment.time_since_epoch().count()), text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace

std::optional<Moment> momentOfLocalTime(const LocalDateTime& local, std::string_view timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar adopts the zone.
    icu::GregorianCalendar calendar(zoneNamed(timeZone), status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    calendar.clear();
    calendar.set(local.year, local.month - 1, local.day, local.hour, local.minute, local.second);
    const UDate moment = calendar.getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return Moment(std::chrono::milliseconds(static_cast<std::int64_t>(moment)));
}

LocalDateTime localDateTimeOf(Moment moment, std::string_view timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(zoneNamed(timeZone), status);
    calendar.setTime(static_cast<UDate>(moment.time_since_epoch().count()), status);
    const auto field = [&](UCalendarDateFields which) { return calendar.get(which, status); };
    return {field(UCAL_EXTENDED_YEAR), field(UCAL_MONTH) + 1, field(UCAL_DATE),
            field(UCAL_HOUR_OF_DAY),   field(UCAL_MINUTE),    field(UCAL_SECOND)};
}

Moment startOfLocalDay(Moment moment, std::string_view timeZone) {
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(zoneNamed(timeZone), status);
    calendar.setTime(static_cast<UDate>(moment.time_since_epoch().count()), status);
    for (const auto field : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND}) {
        calendar.set(field, 0);
    }
    const UDate start = calendar.getTime(status);
    // A calendar over a moment of a date text always forms its day; the moment stays otherwise.
    return U_FAILURE(status) ? moment
                             : Moment(std::chrono::milliseconds(static_cast<std::int64_t>(start)));
}

std::string fullDateText(Moment moment, std::string_view timeZone, std::string_view language) {
    return dateText(moment, timeZone, language, icu::DateFormat::kFull);
}

std::string longDateText(Moment moment, std::string_view timeZone, std::string_view language) {
    return dateText(moment, timeZone, language, icu::DateFormat::kLong);
}

} // namespace veltrane
