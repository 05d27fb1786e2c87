#include "platform/IdleMemory.hpp"

#include "platform/CurlLibrary.hpp"
#include "support/LocalDates.hpp"

#include <gtest/gtest.h>

namespace veltrane::platform {
namespace {

using namespace std::chrono;

// The pages handed back are read again on use; what the loader and the libraries wrote (their
// relocations, their caches) must survive, or these calls would crash or differ.
TEST(IdleMemory, LibrariesLoadedOnFirstUseWorkOnAfterTheirPagesWentBack) {
    const Moment moment = sys_days{year{2026} / 7 / 1} + 22h;
    const auto date = *fullDateText(moment, "Europe/Berlin", "de");
    const auto& curl = curlLibrary();
    ASSERT_TRUE(curl);
    returnIdleMemory();

    EXPECT_EQ(*fullDateText(moment, "Europe/Berlin", "de"), date);
    EXPECT_EQ(*fullDateText(moment, "America/New_York", "fr"), "mercredi 1 juillet 2026");
    CURL* handle = curl->easy_init();
    ASSERT_NE(handle, nullptr);
    curl->easy_cleanup(handle);
}

} // namespace
} // namespace veltrane::platform
