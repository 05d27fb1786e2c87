/*
 * Tests the rendering of Nudge's JSON configuration from NudgeSettings: both variants against
 * fixture files line for line, how absent settings render, string escaping, the optional action
 * button, reading a bundle-ID list setting and the indented array layout. The central test walks
 * settings::Schema through both nesting levels, changes each setting alone, and compares the
 * parsed output with the defaults' output path by path. A setting that moves another key, or shows
 * in a variant that should leave it out, fails and reports the paths it changed.
 */
#include "engine/NudgeJSON.hpp"

#include "settings/DefaultSettings.hpp"
#include "settings/SettingsSchema.hpp"
#include "testkit/SameLines.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace veltrane::engine {
namespace {

using Items = std::vector<std::string>;

// Reads a file from the fixtures folder whose path the build supplies as VELTRANE_ENGINE_FIXTURES.
std::string fixture(const std::string& name) {
    return testing::readText(std::filesystem::path(VELTRANE_ENGINE_FIXTURES) / name);
}

// The Nudge part of the default settings, the baseline every comparison starts from.
const settings::NudgeSettings defaults = settings::defaultSettings(plist::Date{0}).nudge();

TEST(RenderNudgeJSON, TheDefaultsGiveNudgesFileLineForLine) {
    const auto minor =
        renderNudgeJSON(defaults, "/Applications/Veltrane.app/Contents/Resources/Logo.png",
                        "2025-01-20T00:00:00Z", "15.2");
    // The line comparison alone does not prove valid JSON, so the output is also checked with
    // json::accept.
    EXPECT_PRED_FORMAT2(testing::sameLines, minor, fixture("nudge-minor.json"));
    EXPECT_TRUE(nlohmann::json::accept(minor));

    const auto major = renderMajorNudgeJSON(defaults, "2026-09-01T00:00:00Z", "26.0",
                                            "/Applications/Install macOS Tahoe.app", true,
                                            "jamfselfservice://content");
    EXPECT_PRED_FORMAT2(testing::sameLines, major, fixture("nudge-major.json"));
    EXPECT_TRUE(nlohmann::json::accept(major));
}

TEST(RenderNudgeJSON, AbsentSettingsRenderAsFalseAndEmptyLists) {
    settings::NudgeSettings bare;
    // A default-constructed NudgeSettings has every optional empty, so its booleans render false
    // and its bundle-ID list renders as an empty array.
    const auto json = nlohmann::json::parse(renderNudgeJSON(bare, "", "d", "15.2"));
    const auto& features = json.at("optionalFeatures");
    EXPECT_EQ(features.at("acceptableApplicationBundleIDs"), nlohmann::json::array());
    EXPECT_EQ(features.at("enforceMinorUpdates"), false);
    EXPECT_EQ(features.at("acceptableCameraUsage"), false);
    // The raw text is checked as well, since the parsed form cannot show that an empty list stays
    // on its line as [].
    EXPECT_NE(
        renderNudgeJSON(bare, "", "d", "15.2").find("\"acceptableApplicationBundleIDs\": [],"),
        std::string::npos);
}

// Every value of a configuration by the path of member names that leads to it; the elements of
// an array of objects are under the array's own path.
void collectValues(const nlohmann::json& value, const std::string& path,
                   std::map<std::string, nlohmann::json>& values) {
    // For {"a":{"b":1},"c":[{"d":2},{"d":3}]} this gives .a.b as 1 and .c.d as 3, because a later
    // element overwrites an earlier one at the same path. Arrays of non-objects, and empty arrays,
    // are kept whole as one value.
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            collectValues(member, path + "." + key, values);
        }
    } else if (value.is_array() && !value.empty() && value.front().is_object()) {
        for (const auto& element : value) {
            collectValues(element, path, values);
        }
    } else {
        values[path] = value;
    }
}

// The paths whose values differ between two configurations.
std::set<std::string> changedPaths(const std::string& before, const std::string& after) {
    // A path found in only one configuration counts as changed, and so does a path whose value
    // differs.
    std::map<std::string, nlohmann::json> was;
    std::map<std::string, nlohmann::json> is;
    collectValues(nlohmann::json::parse(before), "", was);
    collectValues(nlohmann::json::parse(after), "", is);
    std::set<std::string> changed;
    for (const auto& [path, value] : was) {
        if (!is.contains(path) || is.at(path) != value) {
            changed.insert(path);
        }
    }
    for (const auto& [path, value] : is) {
        if (!was.contains(path)) {
            changed.insert(path);
        }
    }
    return changed;
}

// Gives a different value for each setting type: booleans flip, an absent optional bool becomes
// true, integers grow by one, optional strings become one fixed id, and other strings get a
// suffix.
template <class T> T changed(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return !value;
    } else if constexpr (std::is_same_v<T, std::optional<bool>>) {
        return !value.value_or(false);
    } else if constexpr (std::is_same_v<T, std::int64_t>) {
        return value + 1;
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
        return "com.example.changed";
    } else {
        return value + " changed";
    }
}

// Which rendered variant holds a setting's key.
enum class ShownBy { Both, Minor, Major, Neither };

// Each setting that Nudge's configuration holds, changed alone, changes the value of its own key
// and of no other, in each variant that holds it: a key rendered from another member shows.
TEST(RenderNudgeJSON, EachSettingChangedAloneChangesOnlyItsKey) {
    // By key, or by the key of their dictionary; every other setting is in both variants.
    const std::map<std::string, ShownBy> exceptions = {
        {"updateElements", ShownBy::Minor},
        {"updateElements_Major", ShownBy::Major},
        {"enforceMinorUpdates", ShownBy::Minor},
        {"nudgeNagInterval", ShownBy::Neither},
    };
    // The other inputs are fixed, so the changed setting is the only difference between two
    // renders.
    const auto minor = [](const settings::NudgeSettings& nudge) {
        return renderNudgeJSON(nudge, "/Logo.png", "2025-01-20T00:00:00Z", "15.2");
    };
    const auto major = [](const settings::NudgeSettings& nudge) {
        return renderMajorNudgeJSON(nudge, "2026-09-01T00:00:00Z", "26.0",
                                    "/Applications/Install macOS Tahoe.app", true,
                                    "munki://updates");
    };
    // A key's own entry wins over its dictionary's entry, and a setting found in neither is
    // expected in both variants.
    const auto shownBy = [&](std::string_view dictionary, std::string_view key) {
        for (const auto name : {key, dictionary}) {
            if (const auto found = exceptions.find(std::string(name)); found != exceptions.end()) {
                return found->second;
            }
        }
        return ShownBy::Both;
    };
    const auto check = [&](std::string_view dictionary, std::string_view key,
                           const settings::NudgeSettings& nudge) {
        const auto shown = shownBy(dictionary, key);
        // The unary plus turns each capture-less lambda into a function pointer, so both tuples
        // have the same type and one initializer list can hold them.
        for (const auto& [variant, render, holds] :
             {std::tuple{"minor", +minor, shown == ShownBy::Both || shown == ShownBy::Minor},
              std::tuple{"major", +major, shown == ShownBy::Both || shown == ShownBy::Major}}) {
            // The variant that holds the setting must change exactly one path ending in its key,
            // and the other must change none. For example, flipping enforceMinorUpdates changes
            // one path ending in enforceMinorUpdates in the minor render and nothing in the major
            // render.
            const auto paths = changedPaths(render(defaults), render(nudge));
            const auto ownKey = [&](const std::string& path) {
                return path.substr(path.rfind('.') + 1) == key;
            };
            EXPECT_TRUE(paths.size() == (holds ? 1U : 0U) && std::ranges::all_of(paths, ownKey))
                << "the " << variant << " variant " << (holds ? "holds " : "leaves out ")
                << dictionary << "." << key << ", whose change changed "
                << ::testing::PrintToString(paths);
        }
    };
    // Schema<NudgeSettings>::fields lists the outer dictionaries, each with a member pointer and a
    // key, and the Schema of each dictionary's own type lists that dictionary's fields. Each field
    // is changed on a fresh copy of the defaults and then checked.
    std::apply(
        [&](const auto&... dictionary) {
            const auto eachSetting = [&](const auto& outer) {
                using Dictionary = std::remove_cvref_t<decltype(defaults.*outer.member)>;
                std::apply(
                    [&](const auto&... field) {
                        const auto changeAlone = [&](const auto& inner) {
                            auto nudge = defaults;
                            // The outer member pointer selects a dictionary of the copy, and the
                            // inner one selects the field within it.
                            auto& value = nudge.*outer.member.*inner.member;
                            value = changed(value);
                            check(outer.key, inner.key, nudge);
                        };
                        (changeAlone(field), ...);
                    },
                    settings::Schema<Dictionary>::fields);
            };
            (eachSetting(dictionary), ...);
        },
        settings::Schema<settings::NudgeSettings>::fields);
}

TEST(RenderMajorNudgeJSON, TheActionButtonNeedsItsSwitchAndAnAddress) {
    // The action button appears only with its switch on and a non-empty address, and it is then
    // the first key of userInterface, ahead of iconDarkPath.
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
    // A quote and a newline in a header, and a quote in the icon path, must read back as exactly
    // those texts.
    auto nudge = defaults;
    nudge.updateElements.mainHeader = "Update \"now\"\n";
    const auto json = nlohmann::json::parse(renderNudgeJSON(nudge, "/Logo \"x\".png", "d", "15.2"));
    EXPECT_EQ(json.at("userInterface").at("updateElements")[0].at("mainHeader"),
              "Update \"now\"\n");
    EXPECT_EQ(json.at("userInterface").at("iconDarkPath"), "/Logo \"x\".png");
}

TEST(ParseBundleIDList, ReadsAJsonArrayElseTakesTheWholeText) {
    // Only a JSON array of nothing but strings is read as a list. Any other text is trimmed and
    // taken as one item, and absent or blank text gives no items.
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
    // Items go one per line, indented two spaces past the given indentation, with the closing
    // bracket at that indentation; an empty list is [] with no line break.
    EXPECT_EQ(renderJSONStringArray({}, "      "), "[]");
    EXPECT_EQ(renderJSONStringArray({"com.a"}, "  "), "[\n    \"com.a\"\n  ]");
    EXPECT_EQ(renderJSONStringArray({"com.a", "com.b"}, "      "),
              "[\n        \"com.a\",\n        \"com.b\"\n      ]");
}

} // namespace
} // namespace veltrane::engine
