#include "support/UtcDateFormat.hpp"

#include <stdexcept>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace veltrane {

bool hasFourDigitYear(Moment moment) {
    using namespace std::chrono;
    constexpr Moment first = sys_days{year{1} / 1 / 1};
    constexpr Moment last = sys_days{year{9999} / 12 / 31} + days{1} - milliseconds{1};
    return moment >= first && moment <= last;
}

UtcDateFormat::UtcDateFormat(std::u16string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    format_ = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString(pattern.data(), static_cast<int32_t>(pattern.size())),
        icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status)) {
        // Only a broken ICU installation or pattern gets here; no date could be handled at all.
        throw std::runtime_error(std::string("ICU cannot make a date format: ") +
                                 u_errorName(status));
    }
    format_->setTimeZone(*icu::TimeZone::getGMT());
    format_->setLenient(false);
}

UtcDateFormat::~UtcDateFormat() = default;

std::string UtcDateFormat::format(Moment moment) const {
    icu::UnicodeString text;
    format_->format(static_cast<UDate>(moment.time_since_epoch().count()), text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::optional<Moment> UtcDateFormat::parse(std::string_view text) const {
    // No date text of the patterns in use comes near this; a longer one is someone's doing, and
    // ICU's number parsing is not to be trusted with it.
    if (text.size() > longestDateText) {
        return std::nullopt;
    }
    const auto unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition position(0);
    const UDate parsed = format_->parse(unicode, position);
    // ICU stops before trailing text, which is no part of a date.
    if (position.getErrorIndex() >= 0 || position.getIndex() != unicode.length()) {
        return std::nullopt;
    }
    const Moment moment{std::chrono::milliseconds(static_cast<std::int64_t>(parsed))};
    return hasFourDigitYear(moment) ? std::optional(moment) : std::nullopt;
}

} // namespace veltrane
