#include "support/InternetDateTime.hpp"

namespace veltrane {
namespace {

// Building a format costs far more than using it: one of each per thread. In UTC the zone is
// written "Z"; on reading, a numeric designator is understood as well.
const UtcDateFormat& formatFor(bool fractionalSeconds) {
    thread_local const UtcDateFormat withFraction(u"yyyy-MM-dd'T'HH:mm:ss.SSSXXX");
    thread_local const UtcDateFormat wholeSeconds(u"yyyy-MM-dd'T'HH:mm:ssXXX");
    return fractionalSeconds ? withFraction : wholeSeconds;
}

} // namespace

std::string formatInternetDateTime(Moment moment, bool fractionalSeconds) {
    return formatFor(fractionalSeconds).format(moment);
}

std::optional<Moment> parseInternetDateTime(std::string_view text, bool fractionalSeconds) {
    return formatFor(fractionalSeconds).parse(text);
}

} // namespace veltrane
