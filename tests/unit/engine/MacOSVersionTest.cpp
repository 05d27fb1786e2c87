/*
 * Checks the engine's version helpers: the short and full texts built from three numbers, parsing
 * a dotted text into an OSVersionTriple, the triple's ordering, and reading the running system's
 * version through a platform::Machine. Where inputs vary, the tests use tables, and each case runs
 * the same expectations. The last test hands currentMacOSVersion a machine with a fixed version,
 * so its result does not depend on the host.
 */
#include "engine/MacOSVersion.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace veltrane::engine {
namespace {

TEST(VersionTexts, TheApiFormDropsZerosThatTheFullFormKeeps) {
    const struct {
        OSVersionTriple version;
        const char* api;
        const char* full;
    } cases[] = {
        {{15, 0, 0}, "15.0", "15.0.0"},    {{15, 1, 0}, "15.1", "15.1.0"},
        {{15, 0, 1}, "15.0.1", "15.0.1"},  {{14, 7, 2}, "14.7.2", "14.7.2"},
        {{26, 10, 0}, "26.10", "26.10.0"}, {{15, -1, 0}, "15.-1", "15.-1.0"},
    };
    // In every case the short form drops only a zero patch, so 15.0.0 gives 15.0 but 15.0.1 stays
    // whole. The full form keeps all three numbers, and negative parts print with their sign.
    for (const auto& [version, api, full] : cases) {
        EXPECT_EQ(apiVersionString(version.major, version.minor, version.patch), api);
        EXPECT_EQ(fullVersionString(version.major, version.minor, version.patch), full);
    }
}

TEST(ParseVersionTriple, NeedsThreeWholeNumbersAndIgnoresFurtherParts) {
    // The first three dot-separated parts must each be a whole signed number filling its part, and
    // a leading plus and leading zeros are accepted. The full int64 range is read, and anything
    // after a third dot is ignored even when it is not numeric. Fewer parts, empty parts, spaces,
    // a bare sign or a value one past int64's maximum give nullopt.
    const std::pair<const char*, std::optional<OSVersionTriple>> cases[] = {
        {"15.1.0", OSVersionTriple{15, 1, 0}},
        {"15.1.0.4", OSVersionTriple{15, 1, 0}},
        {"15.1.0.x", OSVersionTriple{15, 1, 0}},
        {"15.-1.0", OSVersionTriple{15, -1, 0}},
        {"+15.01.0", OSVersionTriple{15, 1, 0}},
        {"9223372036854775807.0.-9223372036854775808",
         OSVersionTriple{std::numeric_limits<std::int64_t>::max(), 0,
                         std::numeric_limits<std::int64_t>::min()}},
        {"15.1", std::nullopt},
        {"", std::nullopt},
        {"15..1.0", std::nullopt},
        {"15.1.", std::nullopt},
        {"15.1.x", std::nullopt},
        {"15. 1.0", std::nullopt},
        {"15.1.0 ", std::nullopt},
        {"15.+.0", std::nullopt},
        {"15.1.9223372036854775808", std::nullopt},
    };
    for (const auto& [text, triple] : cases) {
        EXPECT_EQ(parseVersionTriple(text), triple) << "'" << text << "'";
    }
}

TEST(OSVersionTriple, OrdersByMajorThenMinorThenPatch) {
    EXPECT_LT((OSVersionTriple{14, 9, 9}), (OSVersionTriple{15, 0, 0}));
    EXPECT_LT((OSVersionTriple{15, 0, 9}), (OSVersionTriple{15, 1, 0}));
    EXPECT_LT((OSVersionTriple{15, 1, 0}), (OSVersionTriple{15, 1, 1}));
    // A parsed triple compares equal to one built from the same three numbers.
    EXPECT_EQ(parseVersionTriple("15.1.0"), (OSVersionTriple{15, 1, 0}));
    EXPECT_FALSE((OSVersionTriple{15, 1, 0}) < (OSVersionTriple{15, 1, 0}));
}

// A platform::Machine whose version is set at construction; its other answers are fixed values,
// since these tests look only at the version it reports.
class FixedMachine final : public platform::Machine {
public:
    explicit FixedMachine(platform::OperatingSystemVersion version) : version_(version) {}
    platform::OperatingSystemVersion operatingSystemVersion() const override { return version_; }
    std::optional<std::string> hardwareUUID() const override { return std::nullopt; }
    std::string timeZone() const override { return "UTC"; }
    std::vector<std::string> languages() const override { return {"en"}; }

private:
    platform::OperatingSystemVersion version_;
};

TEST(CurrentMacOSVersion, IsTheRunningSystemsThreeNumbers) {
    EXPECT_EQ(currentMacOSVersion(FixedMachine({15, 1, 0})), (OSVersionTriple{15, 1, 0}));
    EXPECT_EQ(currentMacOSVersion(FixedMachine({14, 7, 2})), (OSVersionTriple{14, 7, 2}));
}

} // namespace
} // namespace veltrane::engine
