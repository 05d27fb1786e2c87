/*
 * Tables isValidUrl against sample texts: a URL passes only with a scheme it knows and a host, and
 * a blank in the host or in the query fails it.
 */
#include "platform/Http.hpp"

#include <gtest/gtest.h>

namespace veltrane::platform {
namespace {

TEST(IsValidUrl, NeedsAKnownSchemeAHostAndNoBlanks) {
    const std::pair<const char*, bool> cases[] = {
        {"https://service.example/items/15.1?macUUID=5A1D-0C3E", true},
        {"https://127.0.0.1:8443/primary/items/15.1?macUUID=unknown", true},
        {"https://service.example/v2items/15.1?macUUID=a{b}", true},
        {"https://bad host/items/15.1", false},
        {"https://service.example/items/15.1?macUUID=a b", false},
        {"service.example/items/15.1", false},
        {"nosuchscheme://service.example/", false},
        {"", false},
    };
    for (const auto& [text, valid] : cases) {
        // Streaming the text names the failing case in the report.
        EXPECT_EQ(isValidUrl(text), valid) << text;
    }
}

} // namespace
} // namespace veltrane::platform
