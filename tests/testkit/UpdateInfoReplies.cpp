#include "testkit/UpdateInfoReplies.hpp"

#include <cstdio>

namespace veltrane::testing {

std::string releaseDateText(std::chrono::sys_days day) {
    const std::chrono::year_month_day date{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string updateInfoReply(const std::string& version, const std::string& releaseDate) {
    return R"([{"version":")" + version + R"(","requested_version_veltran_releasedDate":")" +
           releaseDate + R"("}])";
}

void serviceNames(FakeHttpClient& http, const std::string& version,
                  std::chrono::sys_days released) {
    http.answer("https://", reply(200, updateInfoReply(version, releaseDateText(released))));
}

} // namespace veltrane::testing
