#include "support/InternetDateTime.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(FormatInternetDateTime, IsUtcWithMillisecondsTruncated) {
    using namespace std::chrono;
    const struct {
        sys_time<milliseconds> moment;
        const char* whole;
        const char* withMilliseconds;
    } cases[] = {
        {sys_days{year{1970} / 1 / 1}, "1970-01-01T00:00:00Z", "1970-01-01T00:00:00.000Z"},
        {sys_days{year{2026} / 7 / 2} + 8h + 15min + 9s + 789ms, "2026-07-02T08:15:09Z",
         "2026-07-02T08:15:09.789Z"},
        {sys_days{year{2024} / 2 / 29} + 23h + 59min + 59s + 999ms, "2024-02-29T23:59:59Z",
         "2024-02-29T23:59:59.999Z"},
        {sys_days{year{1970} / 1 / 1} - 1ms, "1969-12-31T23:59:59Z", "1969-12-31T23:59:59.999Z"},
        {sys_days{year{2099} / 12 / 31} + 23h + 59min + 59s, "2099-12-31T23:59:59Z",
         "2099-12-31T23:59:59.000Z"},
    };
    for (const auto& [moment, whole, withMilliseconds] : cases) {
        EXPECT_EQ(formatInternetDateTime(moment), whole);
        EXPECT_EQ(formatInternetDateTime(moment, true), withMilliseconds);
    }
}

} // namespace
} // namespace veltrane
