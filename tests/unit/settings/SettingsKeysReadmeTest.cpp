/*
 * Builds the settings-keys Markdown table from the schemas and checks that the README holds it.
 * rows walks Schema<T>::fields from AppSettings down, at compile time, descending into vectors and
 * described nested types, and writes one row per leaf with its dotted key, type name, whether it
 * is required, its default and its meaning. Defaults come from encoding defaultSettings built with
 * a default-constructed date. leaf then looks up each path in that tree, and shown turns the value
 * it finds into table text.
 */
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "settings/SettingsSchema.hpp"
#include "testkit/ReadmeTables.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace veltrane::settings {
namespace {

// The default file's value as the table shows it: short texts as they are, long ones by length.
std::string shown(const plist::Value* value) {
    // A missing path is an optional key that the default settings leave unset.
    if (value == nullptr) {
        return "absent";
    }
    if (const auto* flag = value->as<bool>()) {
        return *flag ? "true" : "false";
    }
    if (const auto* number = value->as<std::int64_t>()) {
        return std::to_string(*number);
    }
    // A date is shown as a fixed phrase, so the table does not change with the date the defaults
    // carry.
    if (value->as<plist::Date>() != nullptr) {
        return "the moment the default file is written";
    }
    // Any leaf that is not a boolean, an integer or a date is read as a string.
    const auto& text = *value->as<std::string>();
    // Text that starts with [ is counted as a JSON list by halving its quote marks: ["a", "b"] has
    // four, so it shows "a JSON list of 2 identifiers".
    if (text.starts_with('[')) {
        return "a JSON list of " + std::to_string(std::ranges::count(text, '"') / 2) +
               " identifiers";
    }
    // For example, a 51-character text is shown as "a text of 51 characters".
    if (text.size() > 50) {
        return "a text of " + std::to_string(text.size()) + " characters";
    }
    return "\"" + text + "\"";
}

const plist::Value* leaf(const plist::Value& root, const std::vector<std::string_view>& path) {
    const auto* value = &root;
    for (const auto key : path) {
        // An array on the path is replaced by its first element, so the defaults shown are those
        // of element 0; front needs a non-empty array.
        if (const auto* array = value->as<plist::Array>()) {
            value = &array->front();
        }
        const auto& dictionary = *value->as<plist::Dictionary>();
        const auto found = dictionary.find(key);
        if (found == dictionary.end()) {
            return nullptr;
        }
        value = &found->second;
    }
    return value;
}

template <class T>
void rows(std::ostream& out, const plist::Value& defaults, std::vector<std::string_view> path) {
    // std::apply unpacks the fields tuple into a pack, and the fold (row(field), ...) writes rows
    // in the schema's field order.
    std::apply(
        [&](const auto&... field) {
            const auto row = [&](const auto& f) {
                using Member = std::remove_cvref_t<decltype(T{}.*f.member)>;
                using Element = typename OptionalTraits<Member>::Element;
                auto at = path;
                at.push_back(f.key);
                if constexpr (VectorTraits<Member>::value) {
                    // A vector adds no index to the key, so its element fields are listed under
                    // the array's name.
                    rows<typename VectorTraits<Member>::Element>(out, defaults, at);
                } else if constexpr (Described<Element>) {
                    rows<Element>(out, defaults, at);
                } else {
                    // Joins the parts with dots, for example
                    // Nudge_Settings.userInterface.simpleMode.
                    std::string key;
                    for (const auto part : at) {
                        key += (key.empty() ? "" : ".") + std::string(part);
                    }
                    out << "| `" << key << "` | " << testing::plistTypeName<Element>() << " | "
                        << (OptionalTraits<Member>::value ? "no" : "yes") << " | "
                        << shown(leaf(defaults, at)) << " | " << f.meaning << " |\n";
                }
            };
            (row(field), ...);
        },
        Schema<T>::fields);
}

std::string settingsKeysTable() {
    std::ostringstream out;
    out << "| key | type | required | default | meaning |\n|---|---|---|---|---|\n";
    rows<AppSettings>(out, encodeSettings(defaultSettings(plist::Date{})), {});
    return out.str();
}

TEST(SettingsKeysReadme, TheReadmeTableIsTheSchemas) {
    EXPECT_TRUE(testing::readmeHoldsTable("the settings keys", settingsKeysTable()));
}

} // namespace
} // namespace veltrane::settings
