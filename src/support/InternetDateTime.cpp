#include "support/InternetDateTime.hpp"

#include <memory>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace veltrane {
namespace {

// A formatter per pattern and thread: building one costs far more than using it.
class UtcFormatter {
public:
    explicit UtcFormatter(const char16_t* pattern) {
        UErrorCode status = U_ZERO_ERROR;
        format_ = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern),
                                                          icu::Locale("en_US_POSIX"), status);
        format_->setTimeZone(*icu::TimeZone::getGMT());
        if (U_FAILURE(status)) {
            format_.reset();
        }
    }

    std::string format(UDate milliseconds) const {
        icu::UnicodeString text;
        std::string result;
        if (format_) {
            format_->format(milliseconds, text);
            text.toUTF8String(result);
        }
        return result;
    }

private:
    std::unique_ptr<icu::SimpleDateFormat> format_;
};

} // namespace

std::string formatInternetDateTime(std::chrono::system_clock::time_point moment,
                                   bool fractionalSeconds) {
    using namespace std::chrono;
    const auto milliseconds = floor<std::chrono::milliseconds>(moment).time_since_epoch().count();
    if (fractionalSeconds) {
        thread_local const UtcFormatter withMilliseconds(u"yyyy-MM-dd'T'HH:mm:ss.SSS'Z'");
        return withMilliseconds.format(static_cast<UDate>(milliseconds));
    }
    thread_local const UtcFormatter wholeSeconds(u"yyyy-MM-dd'T'HH:mm:ss'Z'");
    return wholeSeconds.format(static_cast<UDate>(milliseconds));
}

} // namespace veltrane
