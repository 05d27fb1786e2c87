/*
 * Converts between moments and wall-clock dates in a named zone, and writes dates as locale text,
 * all through the ICU library that icuLibrary() loads on first use. Every path first fetches that
 * library and passes its Error on unchanged when ICU cannot be used. The Calendar class wraps one
 * ICU calendar per call, with a sticky status: after a failed open or step, later steps do nothing
 * and moment() gives none. dateText opens a date-only format per call in the locale that localeOf
 * picks.
 */
#include "support/LocalDates.hpp"

#include "support/IcuLibrary.hpp"
#include "support/InternetDateTime.hpp"

#include <memory>

namespace veltrane {
namespace {

// A Gregorian calendar in the zone (ICU takes a zone it does not know for UTC), closed with its
// owner. As in ICU, the first failure sticks: every later step does nothing.
class Calendar {
public:
    Calendar(const IcuLibrary& icu, std::string_view timeZone) : icu_(icu) {
        const auto zone = icu_.utf16(timeZone);
        // The zone goes in with an explicit length, so it needs no terminator. A failed open
        // leaves calendar_ null and sets status_, and every later step then does nothing.
        calendar_ = icu_.ucalOpen(zone.data(), static_cast<int32_t>(zone.size()), nullptr,
                                  UCAL_GREGORIAN, &status_);
    }
    ~Calendar() {
        if (calendar_) {
            icu_.ucalClose(calendar_);
        }
    }
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;

    // The moment it is set to; none after a failure.
    std::optional<Moment> moment() {
        // Reading the milliseconds can itself fail, so usability is checked again after the call
        // rather than trusting the returned value.
        const UDate moment = usable() ? icu_.ucalGetMillis(calendar_, &status_) : 0;
        if (!usable()) {
            return std::nullopt;
        }
        return Moment(std::chrono::milliseconds(static_cast<std::int64_t>(moment)));
    }
    void setMoment(Moment moment) {
        if (usable()) {
            icu_.ucalSetMillis(calendar_, static_cast<UDate>(moment.time_since_epoch().count()),
                               &status_);
        }
    }
    void setLocal(const LocalDateTime& local) {
        if (usable()) {
            // Clearing first zeroes the fields that setDateTime does not set, such as the
            // milliseconds, instead of leaving those of the current time set by the open.
            icu_.ucalClear(calendar_);
            // ICU counts months from zero and LocalDateTime from one: March, 3, goes in as 2.
            icu_.ucalSetDateTime(calendar_, local.year, local.month - 1, local.day, local.hour,
                                 local.minute, local.second, &status_);
        }
    }
    std::int32_t get(UCalendarDateFields field) {
        return usable() ? icu_.ucalGet(calendar_, field, &status_) : 0;
    }
    void set(UCalendarDateFields field, std::int32_t value) {
        if (usable()) {
            // ucal_set takes no status, so an odd value shows only when the moment is computed
            // later.
            icu_.ucalSet(calendar_, field, value);
        }
    }

private:
    bool usable() const { return calendar_ != nullptr && U_SUCCESS(status_); }

    const IcuLibrary& icu_;
    UErrorCode status_ = U_ZERO_ERROR;
    UCalendar* calendar_ = nullptr;
};

// The locale of a language tag as the Mac lists its languages; English for a tag that ICU cannot
// read whole or that names no language.
std::string localeOf(const IcuLibrary& icu, std::string_view language) {
    const std::string tag(language);
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    char languageCode[ULOC_LANG_CAPACITY] = {};
    int32_t parsed = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu.ulocForLanguageTag(tag.c_str(), locale, sizeof locale, &parsed, &status);
    // That warning means the locale filled the buffer without a terminator, so it cannot be read
    // as a C string. A tag not read to its end counts as unreadable.
    if (U_SUCCESS(status) && status != U_STRING_NOT_TERMINATED_WARNING &&
        parsed == static_cast<int32_t>(tag.size())) {
        icu.ulocGetLanguage(locale, languageCode, sizeof languageCode, &status);
    }
    // When the tag was not read whole, languageCode was never filled and stays empty, so this also
    // sends that case to English.
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || *languageCode == '\0') {
        return "en";
    }
    return locale;
}

Expected<std::string> dateText(Moment moment, std::string_view timeZone, std::string_view language,
                               UDateFormatStyle style) {
    const auto& loaded = icuLibrary();
    if (!loaded) {
        return loaded.error();
    }
    const auto& icu = *loaded;
    const auto zone = icu.utf16(timeZone);
    UErrorCode status = U_ZERO_ERROR;
    // The deleter closes the format on every return below.
    const std::unique_ptr<UDateFormat, decltype(icu.udatClose)> format(
        icu.udatOpen(UDAT_NONE, style, localeOf(icu, language).c_str(), zone.data(),
                     static_cast<int32_t>(zone.size()), nullptr, 0, &status),
        icu.udatClose);
    if (U_FAILURE(status) || !format) {
        return std::string(); // only without ICU's locale data
    }
    const auto date = static_cast<UDate>(moment.time_since_epoch().count());
    // Starts with 64 units. On overflow ICU reports the length it needs, and the buffer grows to
    // it. Formatting then runs again with the status reset, because ICU does nothing while handed
    // a failing status.
    std::u16string text(64, u'\0');
    const auto length = icu.udatFormat(format.get(), date, text.data(),
                                       static_cast<int32_t>(text.size()), nullptr, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        text.resize(static_cast<std::size_t>(length));
        icu.udatFormat(format.get(), date, text.data(), length, nullptr, &status);
    }
    if (U_FAILURE(status)) {
        return std::string();
    }
    // Trims to the written length, which is below 64 after a first pass that fit.
    text.resize(static_cast<std::size_t>(length));
    return icu.utf8(text);
}

} // namespace

Expected<std::optional<Moment>> momentOfLocalTime(const LocalDateTime& local,
                                                  std::string_view timeZone) {
    const auto& icu = icuLibrary();
    if (!icu) {
        return icu.error();
    }
    // An unknown zone yields UTC, not an error. Only a failed calendar makes the result none.
    Calendar calendar(*icu, timeZone);
    calendar.setLocal(local);
    return calendar.moment();
}

Expected<LocalDateTime> localDateTimeOf(Moment moment, std::string_view timeZone) {
    const auto& icu = icuLibrary();
    if (!icu) {
        return icu.error();
    }
    Calendar calendar(*icu, timeZone);
    calendar.setMoment(moment);
    // The extended year counts on across eras, 1 BC being 0, where UCAL_YEAR would restart within
    // an era.
    return LocalDateTime{calendar.get(UCAL_EXTENDED_YEAR), calendar.get(UCAL_MONTH) + 1,
                         calendar.get(UCAL_DATE),          calendar.get(UCAL_HOUR_OF_DAY),
                         calendar.get(UCAL_MINUTE),        calendar.get(UCAL_SECOND)};
}

Expected<Moment> startOfLocalDay(Moment moment, std::string_view timeZone) {
    const auto& icu = icuLibrary();
    if (!icu) {
        return icu.error();
    }
    Calendar calendar(*icu, timeZone);
    calendar.setMoment(moment);
    // Zeroing the time fields in the zone and then reading the moment lets ICU resolve where that
    // local day begins.
    for (const auto field : {UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND, UCAL_MILLISECOND}) {
        calendar.set(field, 0);
    }
    // A calendar over a moment of a date text always forms its day; the moment stays otherwise.
    return calendar.moment().value_or(moment);
}

Expected<std::string> fullDateText(Moment moment, std::string_view timeZone,
                                   std::string_view language) {
    return dateText(moment, timeZone, language, UDAT_FULL);
}

Expected<std::string> longDateText(Moment moment, std::string_view timeZone,
                                   std::string_view language) {
    return dateText(moment, timeZone, language, UDAT_LONG);
}

std::string longDateTextOrUtc(Moment moment, std::string_view timeZone, std::string_view language) {
    auto text = longDateText(moment, timeZone, language);
    // Falls back only on an Error. An empty text from missing locale data is returned as it is.
    return text ? std::move(*text) : formatInternetDateTime(moment);
}

} // namespace veltrane
