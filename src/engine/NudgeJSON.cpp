/*
 * Builds Nudge's JSON configuration as text, line by line, so the member order and indentation
 * stay fixed. Both public renderers fill a Variant with what differs between minor and major mode
 * and pass it, with the shared settings, to render. render writes the objects in order through a
 * Lines buffer, and settings members go through Lines::setting so that each key is taken from the
 * settings schema. Every quoted text passes through jsonStringContent. parseBundleIDList and
 * renderJSONStringArray turn a bundle-identifier setting into a JSON array.
 */
#include "engine/NudgeJSON.hpp"

#include "settings/SettingsSchema.hpp"
#include "support/Trim.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <tuple>
#include <type_traits>

namespace veltrane::engine {
namespace {

using settings::NudgeOptionalFeatures;
using settings::NudgeOSVersionRequirements;
using settings::NudgeUpdateElements;
using settings::NudgeUserExperience;
using settings::NudgeUserInterface;

// What differs between the two variants.
struct Variant {
    // Written only by renderOptionalFeatures, as the member just before the blocked applications;
    // only the major variant sets it to true.
    bool attemptToFetchMajorUpgrade = false;
    // The reference members must outlive the render call; the major renderer points this one at a
    // local copy that lives until render returns.
    const NudgeOptionalFeatures& optionalFeatures;
    std::optional<std::string> majorUpgradeAppPath;
    const std::string& requiredInstallationDate;
    const std::string& requiredMinimumOSVersion;
    std::optional<std::string> actionButtonPath;
    std::string iconPath;
    const NudgeUpdateElements& updateElements;
};

// Six spaces of indentation put each item at eight spaces and the closing bracket at six, which
// matches a member written at indent six.
std::string bundleIDList(const std::optional<std::string>& setting) {
    return renderJSONStringArray(parseBundleIDList(setting), "      ");
}

class Lines {
public:
    void line(std::string_view text) {
        // Puts one newline between lines, with none before the first line and none after the last,
        // so the text ends at the closing brace.
        text_ += text_.empty() ? "" : "\n";
        text_ += text;
    }
    // comma says whether another member follows in the same object; callers pass false for the
    // last member because JSON refuses a trailing comma.
    void member(int indent, std::string_view name, std::string_view value, bool comma) {
        line(std::string(static_cast<std::size_t>(indent), ' ') + "\"" + std::string(name) +
             "\": " + std::string(value) + (comma ? "," : ""));
    }
    void text(int indent, std::string_view name, std::string_view value, bool comma = true) {
        member(indent, name, "\"" + jsonStringContent(value) + "\"", comma);
    }
    void flag(int indent, std::string_view name, bool value, bool comma = true) {
        member(indent, name, value ? "true" : "false", comma);
    }
    // A settings value under its key in the settings schema, so that a key and the member it
    // shows cannot be paired wrong: a flag as true or false (absent: false), a number in decimal,
    // a text quoted, and a text that may be absent, a bundle-identifier list, as a JSON array
    // (absent: empty).
    template <class Value>
    void setting(int indent, std::string_view key, const Value& value, bool comma = true) {
        if constexpr (std::is_same_v<Value, bool>) {
            flag(indent, key, value, comma);
        } else if constexpr (std::is_same_v<Value, std::optional<bool>>) {
            // An absent optional flag is written as false rather than left out, so each flag
            // member is always present.
            flag(indent, key, value.value_or(false), comma);
        } else if constexpr (std::is_same_v<Value, std::int64_t>) {
            member(indent, key, std::to_string(value), comma);
        } else if constexpr (std::is_same_v<Value, std::optional<std::string>>) {
            // An absent or blank list becomes "[]"; ["com.a"] becomes a bracket, the item on its
            // own line and a closing bracket at six spaces.
            member(indent, key, bundleIDList(value), comma);
        } else {
            text(indent, key, value, comma);
        }
    }
    template <auto Member, class Dictionary>
    void setting(int indent, const Dictionary& values, bool comma = true) {
        // The key and the value come from the same member pointer, so they cannot be paired wrong.
        setting(indent, settings::keyOf<Member>(), values.*Member, comma);
    }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// Every optional feature, in the schema's order, which is Nudge's; the one member that is not a
// setting goes before the blocked applications.
void renderOptionalFeatures(Lines& json, const Variant& variant) {
    const auto& features = variant.optionalFeatures;
    std::apply(
        [&](const auto&... field) {
            // written counts the fields already emitted, so ++written < sizeof...(field) is false
            // only at the last field; with five fields, only the fifth has no comma.
            std::size_t written = 0;
            const auto feature = [&](const auto& f) {
                if (settings::sameMember(f.member,
                                         &NudgeOptionalFeatures::blockedApplicationBundleIDs)) {
                    // This extra member always carries a comma because the blocked applications
                    // member follows it.
                    json.flag(6, "attemptToFetchMajorUpgrade", variant.attemptToFetchMajorUpgrade);
                }
                json.setting(6, f.key, features.*f.member, ++written < sizeof...(field));
            };
            (feature(field), ...);
        },
        settings::Schema<NudgeOptionalFeatures>::fields);
}

std::string render(const settings::NudgeSettings& nudge, const Variant& variant) {
    const auto& requirements = nudge.osVersionRequirements;
    const auto& experience = nudge.userExperience;
    const auto& interface = nudge.userInterface;
    const auto& elements = variant.updateElements;
    using Requirements = NudgeOSVersionRequirements;
    using Experience = NudgeUserExperience;
    using Interface = NudgeUserInterface;
    using Elements = NudgeUpdateElements;
    Lines json;
    json.line("{");
    json.line("    \"optionalFeatures\": {");
    renderOptionalFeatures(json, variant);
    json.line("    },");
    json.line("    \"osVersionRequirements\": [");
    json.line("      {");
    // Only the major variant has an upgrade path; the last requirement member,
    // targetedOSVersionsRule, closes the object without a comma.
    if (variant.majorUpgradeAppPath) {
        json.text(8, "majorUpgradeAppPath", *variant.majorUpgradeAppPath);
    }
    json.text(8, "requiredInstallationDate", variant.requiredInstallationDate);
    json.text(8, "requiredMinimumOSVersion", variant.requiredMinimumOSVersion);
    json.setting<&Requirements::targetedOSVersionsRule>(8, requirements, false);
    json.line("      }");
    json.line("    ],");
    json.line("    \"userExperience\": {");
    json.setting<&Experience::elapsedRefreshCycle>(6, experience);
    json.setting<&Experience::noTimers>(6, experience, false);
    json.line("    },");
    json.line("    \"userInterface\": {");
    if (variant.actionButtonPath) {
        json.text(6, "actionButtonPath", *variant.actionButtonPath);
    }
    // Both icon members take the same path, so dark and light appearance show the same icon.
    json.text(6, "iconDarkPath", variant.iconPath);
    json.text(6, "iconLightPath", variant.iconPath);
    json.setting<&Interface::screenShotDarkPath>(6, interface);
    json.setting<&Interface::screenShotLightPath>(6, interface);
    json.setting<&Interface::showDeferralCount>(6, interface);
    json.setting<&Interface::simpleMode>(6, interface);
    json.setting<&Interface::singleQuitButton>(6, interface);
    json.line("      \"updateElements\": [");
    json.line("        {");
    json.setting<&Elements::language>(10, elements);
    // The button text is read from the OS requirements settings but written inside the update
    // elements, between the language and the main header.
    json.setting<&Requirements::actionButtonText>(10, requirements);
    json.setting<&Elements::mainHeader>(10, elements);
    json.setting<&Elements::mainContentText>(10, elements);
    json.setting<&Elements::subHeader>(10, elements, false);
    json.line("        }");
    json.line("      ]");
    json.line("    }");
    json.line("}");
    return json.take();
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The code unit of a \uXXXX escape at the start of the text.
std::optional<unsigned> unicodeEscape(std::string_view text) {
    if (text.size() < 6 || text[0] != '\\' || text[1] != 'u' ||
        !std::all_of(text.begin() + 2, text.begin() + 6, isHexDigit)) {
        return std::nullopt;
    }
    return static_cast<unsigned>(std::stoul(std::string(text.substr(2, 4)), nullptr, 16));
}

// The length of the valid JSON escape at the start of the text, or 0. A surrogate escape is valid
// only as a high one followed by a low one: strict readers refuse one alone.
std::size_t escapeLength(std::string_view text) {
    if (text.size() < 2 || text[0] != '\\') {
        return 0;
    }
    if (std::string_view("\"\\/bfnrt").find(text[1]) != std::string_view::npos) {
        return 2;
    }
    const auto unit = unicodeEscape(text);
    if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF)) {
        return 0;
    }
    if (*unit < 0xD800 || *unit > 0xDBFF) {
        return 6;
    }
    // After a high surrogate, the next six bytes must hold a low surrogate; the pair is then kept
    // as one twelve-byte escape, and anything else returns 0.
    const auto low = unicodeEscape(text.substr(6));
    return low && *low >= 0xDC00 && *low <= 0xDFFF ? 12 : 0;
}

} // namespace

std::string jsonStringContent(std::string_view text) {
    std::string content;
    while (!text.empty()) {
        // A valid escape is copied whole and skipped in one step, so its backslash is never
        // escaped again.
        if (const auto kept = escapeLength(text)) {
            content += text.substr(0, kept);
            text.remove_prefix(kept);
            continue;
        }
        const auto c = static_cast<unsigned char>(text.front());
        // A quote, or a backslash that begins no valid escape (such as "\x"), gets a backslash put
        // before it.
        if (c == '"' || c == '\\') {
            content += '\\';
            content += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            content += c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : escaped;
        } else {
            // Bytes from 0x20 up, including those of multibyte UTF-8 characters, are copied
            // unchanged.
            content += static_cast<char>(c);
        }
        text.remove_prefix(1);
    }
    return content;
}

std::vector<std::string> parseBundleIDList(const std::optional<std::string>& setting) {
    // Trimmed of white space and line breaks, so an absent setting and an all-blank one both give
    // no items.
    const auto text = setting ? trimmed(*setting, whiteSpaceAndLineBreaks) : std::string_view();
    if (text.empty()) {
        return {};
    }
    if (text.starts_with('[')) {
        // Parsed without exceptions. Text that starts with a bracket but is not valid JSON gives a
        // discarded value, which is not an array, so it falls through to the one-item case.
        const auto parsed = nlohmann::json::parse(text, nullptr, false);
        // Every element must be a string. For example, ["com.a", 1] is kept whole as a single item
        // rather than half-parsed.
        if (parsed.is_array() &&
            std::ranges::all_of(parsed, [](const auto& item) { return item.is_string(); })) {
            return parsed.get<std::vector<std::string>>();
        }
    }
    return {std::string(text)};
}

std::string renderJSONStringArray(const std::vector<std::string>& items, std::string_view indent) {
    if (items.empty()) {
        return "[]";
    }
    // For the items "a" and "b" at the indent "  ", the result is "[", then "    \"a\",", then "
    // \"b\"", then "  ]", one per line.
    std::string text = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += std::string(indent) + "  \"" + jsonStringContent(items[i]) + "\"";
        text += i + 1 < items.size() ? ",\n" : "\n";
    }
    return text + std::string(indent) + "]";
}

std::string renderNudgeJSON(const settings::NudgeSettings& nudge, const std::string& logoPath,
                            const std::string& enforcementDate, const std::string& targetVersion) {
    // The minor variant: no major-upgrade fetch, no upgrade path and no action button, with the
    // logo as icon and the settings' own features and update elements.
    return render(nudge, Variant{
                             .attemptToFetchMajorUpgrade = false,
                             .optionalFeatures = nudge.optionalFeatures,
                             .majorUpgradeAppPath = std::nullopt,
                             .requiredInstallationDate = enforcementDate,
                             .requiredMinimumOSVersion = targetVersion,
                             .actionButtonPath = std::nullopt,
                             .iconPath = logoPath,
                             .updateElements = nudge.updateElements,
                         });
}

std::string renderMajorNudgeJSON(const settings::NudgeSettings& nudge, const std::string& deadline,
                                 const std::string& minimumVersion,
                                 const std::string& installerAppPath, bool actionButton,
                                 const std::string& actionURL) {
    // Nudge fetches the upgrade instead of enforcing minor updates.
    auto features = nudge.optionalFeatures;
    features.enforceMinorUpdates = false;
    // Only the local copy has enforceMinorUpdates turned off. The action button path is written
    // only when the button is wanted and its URL is not empty. The icon path is built from the
    // installer path, so "/Applications/X.app" gives
    // "/Applications/X.app/Contents/Resources/InstallAssistant.icns".
    return render(
        nudge, Variant{
                   .attemptToFetchMajorUpgrade = true,
                   .optionalFeatures = features,
                   .majorUpgradeAppPath = installerAppPath,
                   .requiredInstallationDate = deadline,
                   .requiredMinimumOSVersion = minimumVersion,
                   .actionButtonPath =
                       actionButton && !actionURL.empty() ? std::optional(actionURL) : std::nullopt,
                   .iconPath = installerAppPath + "/Contents/Resources/InstallAssistant.icns",
                   .updateElements = nudge.updateElements_Major,
               });
}

} // namespace veltrane::engine
