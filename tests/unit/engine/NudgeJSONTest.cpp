#include "engine/NudgeJSON.hpp"

#include "settings/DefaultSettings.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace veltrane::engine {
namespace {

using Items = std::vector<std::string>;

std::string fixture(const std::string& name) {
    return testing::readText(std::filesystem::path(VELTRANE_ENGINE_FIXTURES) / name);
}

const settings::NudgeSettings defaults = settings::defaultSettings(plist::Date{0}).nudge();

TEST(RenderNudgeJSON, TheDefaultsGiveNudgesFileLineForLine) {
    const auto minor =
        renderNudgeJSON(defaults, "/Applications/Veltrane.app/Contents/Resources/Logo.png",
                        "2025-01-20T00:00:00Z", "15.2");
    EXPECT_EQ(minor, fixture("nudge-minor.json"));
    EXPECT_TRUE(nlohmann::json::accept(minor));

    const auto major = renderMajorNudgeJSON(defaults, "2026-09-01T00:00:00Z", "26.0",
                                            "/Applications/Install macOS Tahoe.app", true,
                                            "jamfselfservice://content");
    EXPECT_EQ(major, fixture("nudge-major.json"));
    EXPECT_TRUE(nlohmann::json::accept(major));
}

TEST(RenderNudgeJSON, AbsentSettingsRenderAsFalseAndEmptyLists) {
    settings::NudgeSettings bare;
    const auto json = nlohmann::json::parse(renderNudgeJSON(bare, "", "d", "15.2"));
    const auto& features = json.at("optionalFeatures");
    EXPECT_EQ(features.at("acceptableApplicationBundleIDs"), nlohmann::json::array());
    EXPECT_EQ(features.at("enforceMinorUpdates"), false);
    EXPECT_EQ(features.at("acceptableCameraUsage"), false);
    EXPECT_NE(
        renderNudgeJSON(bare, "", "d", "15.2").find("\"acceptableApplicationBundleIDs\": [],"),
        std::string::npos);
}

TEST(RenderMajorNudgeJSON, TheActionButtonNeedsItsSwitchAndAnAddress) {
    for (const auto& [on, url, present] :
         {std::tuple{true, "munki://updates", true}, std::tuple{true, "", false},
          std::tuple{false, "munki://updates", false}}) {
        const auto json = nlohmann::json::parse(
            renderMajorNudgeJSON(defaults, "d", "26.0", "/Applications/Install.app", on, url));
        const auto& interface = json.at("userInterface");
        EXPECT_EQ(interface.contains("actionButtonPath"), present) << on << " " << url;
        EXPECT_EQ(interface.begin().key(), present ? "actionButtonPath" : "iconDarkPath");
    }
}

TEST(NudgeJSON, SettingTextsGoInAsTheyAreUnlessTheyWouldBreakTheFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"Line one\\n\\nLine two", "Line one\\n\\nLine two"},
        {"say \\\"hi\\\" \\u00e9 \\t", "say \\\"hi\\\" \\u00e9 \\t"},
        {"a \"quote\"", "a \\\"quote\\\""},
        {"C:\\path\\", "C:\\\\path\\\\"},
        {"\\u12", "\\\\u12"},
        {"two\nlines\tand\x01", "two\\nlines\\tand\\u0001"},
        {"\", \"injected\": \"x", "\\\", \\\"injected\\\": \\\"x"},
        {"Grüße", "Grüße"},
        {"a pair \\uD83D\\uDE00", "a pair \\uD83D\\uDE00"},
        {"alone \\uD800", "alone \\\\uD800"},
        {"low alone \\uDC00", "low alone \\\\uDC00"},
        {"reversed \\uDE00\\uD83D", "reversed \\\\uDE00\\\\uD83D"},
        {"high then text \\uD83Dx", "high then text \\\\uD83Dx"},
    };
    for (const auto& [setting, content] : cases) {
        EXPECT_EQ(jsonStringContent(setting), content) << setting;
        // Strict readers refuse a lone surrogate: what is written always reads.
        EXPECT_FALSE(nlohmann::json::parse("\"" + jsonStringContent(setting) + "\"", nullptr, false)
                         .is_discarded())
            << setting;
    }
    auto nudge = defaults;
    nudge.updateElements.mainHeader = "Update \"now\"\n";
    const auto json = nlohmann::json::parse(renderNudgeJSON(nudge, "/Logo \"x\".png", "d", "15.2"));
    EXPECT_EQ(json.at("userInterface").at("updateElements")[0].at("mainHeader"),
              "Update \"now\"\n");
    EXPECT_EQ(json.at("userInterface").at("iconDarkPath"), "/Logo \"x\".png");
}

TEST(ParseBundleIDList, ReadsAJsonArrayElseTakesTheWholeText) {
    const std::pair<std::optional<std::string>, Items> cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {" \n\t", {}},
        {R"([ "com.a", "com.b" ])", {"com.a", "com.b"}},
        {" \n[\n  \"com.a\"\n]\n", {"com.a"}},
        {"[]", {}},
        {"com.a, com.b", {"com.a, com.b"}},
        {"  com.a  ", {"com.a"}},
        {"[com.a]", {"[com.a]"}},
        {R"(["com.a", 7])", {R"(["com.a", 7])"}},
    };
    for (const auto& [setting, items] : cases) {
        EXPECT_EQ(parseBundleIDList(setting), items) << setting.value_or("(absent)");
    }
}

TEST(RenderJSONStringArray, PutsOneItemALineUnderTheIndentation) {
    EXPECT_EQ(renderJSONStringArray({}, "      "), "[]");
    EXPECT_EQ(renderJSONStringArray({"com.a"}, "  "), "[\n    \"com.a\"\n  ]");
    EXPECT_EQ(renderJSONStringArray({"com.a", "com.b"}, "      "),
              "[\n        \"com.a\",\n        \"com.b\"\n      ]");
}

} // namespace
} // namespace veltrane::engine
