/*
 * Checks that the README's Nudge section agrees with the engine. The keys it lists must be exactly
 * those the two Nudge JSON renderers write. The deadline examples it quotes must be the strings
 * the engine computes. Both tests read the section through the testkit's README helpers, so a
 * change to the renderers, the enforcement computation or the README wording fails here until the
 * other side follows.
 */
#include "engine/Enforcement.hpp"
#include "engine/MacOSMajorUpdaterEngine.hpp"
#include "engine/NudgeJSON.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/ReadmeTables.hpp"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace veltrane::engine {
namespace {

// Walks the parsed JSON depth-first and adds every object key at any depth to keys, descending
// through arrays as well, so keys inside nested dictionaries count as set. Scalars add nothing,
// and a key used in two places lands once because keys is a set.
void collectKeys(const nlohmann::json& value, std::set<std::string>& keys) {
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            keys.insert(key);
            collectKeys(member, keys);
        }
    } else if (value.is_array()) {
        for (const auto& item : value) {
            collectKeys(item, keys);
        }
    }
}

// The Nudge section lists every key that either configuration sets, and no other.
TEST(NudgeReadme, TheKeysTheConfigurationSetsAreListed) {
    // Defaults built at date 0 give one fixed Nudge configuration, so both renderings below start
    // from the same settings.
    const auto nudge = settings::defaultSettings(plist::Date{0}).nudge();
    std::set<std::string> rendered;
    // Renders the minor and the Major Mode configuration and unions their keys, so the set
    // compared is every key that either one writes.
    for (const auto& json : {renderNudgeJSON(nudge, "/Logo.png", "2026-12-13T00:00:00Z", "15.2"),
                             renderMajorNudgeJSON(nudge, "2026-12-13T00:00:00Z", "26.0",
                                                  "/Applications/Install macOS Tahoe.app", true,
                                                  "https://x.example")}) {
        collectKeys(nlohmann::json::parse(json), rendered);
    }
    const auto section = testing::readmeSection("### Nudge");
    const auto start = section.find("The configuration sets these of Nudge's keys");
    ASSERT_NE(start, std::string::npos);
    // The paragraph ends at the first blank line after its opening; if none follows, find gives
    // npos and substr takes the rest of the section.
    const auto paragraph = section.substr(start, section.find("\n\n", start) - start);
    const auto named = testing::backquoted(paragraph);
    // Comparing sets makes the check two-way: a rendered key missing from the README fails, and so
    // does a README name that no renderer writes, while order and repeats don't matter.
    EXPECT_EQ(std::set<std::string>(named.begin(), named.end()), rendered);
}

// The Nudge section's examples of the deadline Nudge is given are what the code gives: the
// minor configuration's at 00:00 UTC, Major Mode's at the start of the day in the Mac's zone.
TEST(NudgeReadme, TheDeadlineExamplesAreTheEnginesOwn) {
    using namespace std::chrono;
    const Moment now = sys_days{year{2026} / 12 / 1};
    const Moment enforceMajorReleaseDate = sys_days{year{2026} / 12 / 7} + hours(10);
    // Both value() calls expect a computed enforcement with a date in it; a missing one throws and
    // fails the test.
    const auto minor = computeEnforcement("2026-12-08", 5, now).value().enforcementDate.value();
    const auto berlin = nudgeDateText(enforceMajorReleaseDate, "Europe/Berlin").value();
    const auto california = nudgeDateText(enforceMajorReleaseDate, "America/Los_Angeles").value();
    auto section = testing::readmeSection("### Nudge");
    // README paragraphs wrap, so line feeds become spaces and an example broken across lines still
    // matches as one phrase.
    std::ranges::replace(section, '\n', ' ');
    for (const auto& example :
         {"`" + minor + "` for a release of 2026-12-08 and the default `enforceUpdateOnDay` of 5",
          "`" + berlin + "` for an enforcement date on 2026-12-07 on a Mac in Berlin (`" +
              california + "` in California)"}) {
        // Streams the missing example so a failure shows the exact text to look for.
        EXPECT_NE(section.find(example), std::string::npos) << example;
    }
}

} // namespace
} // namespace veltrane::engine
