#include "engine/NudgeJSON.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/ReadmeTables.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace veltrane::engine {
namespace {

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
    const auto nudge = settings::defaultSettings(plist::Date{0}).nudge();
    std::set<std::string> rendered;
    for (const auto& json : {renderNudgeJSON(nudge, "/Logo.png", "2026-12-13T00:00:00Z", "15.2"),
                             renderMajorNudgeJSON(nudge, "2026-12-13T00:00:00Z", "26.0",
                                                  "/Applications/Install macOS Tahoe.app", true,
                                                  "https://x.example")}) {
        collectKeys(nlohmann::json::parse(json), rendered);
    }
    const auto section = testing::readmeSection("### Nudge");
    const auto start = section.find("The configuration sets these of Nudge's keys");
    ASSERT_NE(start, std::string::npos);
    const auto paragraph = section.substr(start, section.find("\n\n", start) - start);
    const auto named = testing::backquoted(paragraph);
    EXPECT_EQ(std::set<std::string>(named.begin(), named.end()), rendered);
}

} // namespace
} // namespace veltrane::engine
