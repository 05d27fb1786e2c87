#include "support/InternetDateTime.hpp"

#include <cstdio>
#include <ctime>

namespace veltrane {

std::string formatInternetDateTime(std::chrono::system_clock::time_point moment,
                                   bool fractionalSeconds) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(moment);
    const auto milliseconds = duration_cast<std::chrono::milliseconds>(moment - seconds).count();
    const std::time_t time = system_clock::to_time_t(seconds);
    std::tm utc{};
    ::gmtime_r(&time, &utc);
    char text[40];
    const int length =
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", utc.tm_year + 1900,
                      utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::string result(text, static_cast<std::size_t>(length));
    if (fractionalSeconds) {
        std::snprintf(text, sizeof text, ".%03lld", static_cast<long long>(milliseconds));
        result += text;
    }
    return result + "Z";
}

} // namespace veltrane
