#include "settings_window/model/SettingsIdentifiers.hpp"

#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "settings_window/model/Overloaded.hpp"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace veltrane::settings_window {
namespace {

using settings::AppSettings;

// Every leaf of element 0 of the four arrays, by key path ("Main_Settings.companyName").
void collectLeaves(const plist::Value& value, const std::string& path,
                   std::map<std::string, plist::Value>& leaves) {
    if (const auto* dictionary = value.as<plist::Dictionary>()) {
        for (const auto& [key, item] : *dictionary) {
            collectLeaves(item, path.empty() ? key : path + "." + key, leaves);
        }
    } else if (const auto* array = value.as<plist::Array>()) {
        collectLeaves(array->front(), path, leaves);
    } else {
        leaves.emplace(path, value);
    }
}

std::map<std::string, plist::Value> leavesOf(const AppSettings& settings) {
    std::map<std::string, plist::Value> leaves;
    collectLeaves(settings::encodeSettings(settings), "", leaves);
    return leaves;
}

// The defaults with every optional value present.
AppSettings everyValuePresent() {
    auto settings = settings::defaultSettings(plist::Date{800'000'000});
    settings.Main_Settings.front().customEngineURL = "https://engine.example/";
    settings.Branding_Settings.front() = {"", "", "", ""};
    return settings;
}

void changeValue(FieldRef field) {
    std::visit(Overloaded{
                   [](bool* value) { *value = !*value; },
                   [](std::optional<bool>* value) { *value = !value->value_or(false); },
                   [](std::int64_t* value) { *value += 12345; },
                   [](std::string* value) { *value += "changed"; },
                   [](std::optional<std::string>* value) { *value = value->value_or("") + "x"; },
                   [](std::optional<plist::Date>* value) {
                       *value = plist::Date{value->value_or(plist::Date{}).secondsSinceReference +
                                            86400};
                   },
               },
               field);
}

// The key paths whose values a change of the row's field changes.
std::set<std::string> pathsEditedBy(const SettingsRow& entry) {
    const auto base = everyValuePresent();
    const auto before = leavesOf(base);
    auto settings = base;
    changeValue(entry.field(settings));
    std::set<std::string> changed;
    for (const auto& [path, value] : leavesOf(settings)) {
        if (before.at(path) != value) {
            changed.insert(path);
        }
    }
    return changed;
}

TEST(SettingsIdentifiers, EachReachesOneKeyAndTogetherTheyCoverEveryEditedKey) {
    const auto before = leavesOf(everyValuePresent());
    std::set<std::string> edited;
    for (const auto* entry : settingsRows()) {
        const auto changed = pathsEditedBy(*entry);
        ASSERT_EQ(changed.size(), 1U) << entry->identifier;
        EXPECT_TRUE(edited.insert(*changed.begin()).second) << *changed.begin();
    }
    std::set<std::string> withoutControl;
    for (const auto& [path, value] : before) {
        if (!edited.contains(path)) {
            withoutControl.insert(path);
        }
    }
    EXPECT_EQ(withoutControl, (std::set<std::string>{
                                  "Main_Settings.customEngineURL",
                                  "Main_Settings.termsOfServiceAgreed",
                                  "Major_Settings.useStartOSInstall",
                                  "Nudge_Settings.optionalFeatures.enforceMinorUpdates",
                                  "Nudge_Settings.userInterface.showDeferralCount",
                              }));
}

// The identifiers come from the key paths; these are the rule's exceptions and its plain case.
static_assert(identifierFor("Main_Settings.companyName").view() == "companyName");
static_assert(identifierFor("Major_Settings.majorVersionToEnforce").view() ==
              "majorVersionToEnforce");
static_assert(identifierFor("Major_Settings.enableMajorMode").view() == "major_enableMajorMode");
static_assert(identifierFor("Nudge_Settings.updateElements_Major._language").view() ==
              "major_update_language");
static_assert(identifierFor("Nudge_Settings.updateElements._language").view() ==
              "nudge_update_language");
static_assert(identifierFor("Branding_Settings.customNotiferLocation").view() ==
              "branding_customNotifierLocation");
static_assert(identifierFor("Nudge_Settings.userInterface.simpleMode").view() ==
              "nudge_ui_simpleMode");

TEST(SettingsIdentifiers, EachEditsTheKeyItsKeyPathNamesAndNamesOneRowAlone) {
    std::set<std::string_view> identifiers;
    for (const auto* entry : settingsRows()) {
        EXPECT_EQ(pathsEditedBy(*entry), std::set<std::string>{std::string(entry->keyPath)})
            << entry->identifier;
        EXPECT_TRUE(identifiers.insert(entry->identifier).second) << entry->identifier;
    }
    EXPECT_EQ(displayIdentifier("majorVersionToEnforce"), "majorVersionToEnforce_display");
    EXPECT_EQ(chooseIdentifier("nudge_ui_screenShotDarkPath"),
              "choose_nudge_ui_screenShotDarkPath");
    EXPECT_EQ(clearIdentifier("nudge_ui_screenShotDarkPath"), "clear_nudge_ui_screenShotDarkPath");
}

} // namespace
} // namespace veltrane::settings_window
