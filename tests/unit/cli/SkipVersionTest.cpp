/*
 * Checks isValidSkipVersion against two tables: strings that must be accepted, and labelled
 * strings that must be refused, so that a failing case reports both its label and its text.
 */
#include "cli/SkipVersion.hpp"

#include <gtest/gtest.h>

namespace veltrane::cli {
namespace {

TEST(IsValidSkipVersion, AcceptsMinorAndPatchReleasesWrittenPlainly) {
    // The last entry puts the largest signed 64-bit value in the major and must pass, while the
    // refused table's "beyond 64 bits" case is that value plus one.
    for (const auto* version :
         {"14.1", "15.3.2", "26.1", "0.1", "15.0.1", "14.1.0", "0.0.1", "9223372036854775807.1"}) {
        EXPECT_TRUE(isValidSkipVersion(version)) << version;
    }
}

TEST(IsValidSkipVersion, RefusesWhatNamesNoSuchReleaseOrWouldNeverMatchOne) {
    // The refusals cover a bare major, .0 and .0.0 releases, leading zeros in any part, signs,
    // blanks, empty parts, stray dots, four parts and letters.
    const std::pair<const char*, const char*> cases[] = {
        {"a bare major", "14"},
        {"a .0 minor", "14.0"},
        {"a .0.0 release", "15.0.0"},
        {"a leading zero in the minor", "14.01"},
        {"a leading zero in the major", "014.1"},
        {"a leading zero in the patch", "15.0.01"},
        {"an empty part", "14..1"},
        {"a trailing dot", "14.1."},
        {"a leading dot", ".14.1"},
        {"four parts", "14.1.2.3"},
        {"letters", "14.a"},
        {"empty", ""},
        {"a plus sign", "+14.1"},
        {"a minus sign", "-0.1"},
        {"a negative part", "14.-1"},
        {"a blank", "14.1 "},
        {"beyond 64 bits", "9223372036854775808.1"},
    };
    for (const auto& [name, version] : cases) {
        EXPECT_FALSE(isValidSkipVersion(version)) << name << ": " << version;
    }
}

} // namespace
} // namespace veltrane::cli
