#include "engine/NudgeJSON.hpp"

#include "support/Trim.hpp"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace veltrane::engine {
namespace {

// What differs between the two variants.
struct Variant {
    bool attemptToFetchMajorUpgrade = false;
    bool enforceMinorUpdates = false;
    std::optional<std::string> majorUpgradeAppPath;
    const std::string& requiredInstallationDate;
    const std::string& requiredMinimumOSVersion;
    std::optional<std::string> actionButtonPath;
    std::string iconPath;
    const settings::NudgeUpdateElements& updateElements;
};

class Lines {
public:
    void line(std::string_view text) {
        text_ += text_.empty() ? "" : "\n";
        text_ += text;
    }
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
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// The optional features that go into the file as they are set, in the file's order.
using Feature = std::optional<bool> settings::NudgeOptionalFeatures::*;
constexpr std::pair<std::string_view, Feature> userExperienceSwitches[] = {
    {"acceptableAssertionUsage", &settings::NudgeOptionalFeatures::acceptableAssertionUsage},
    {"acceptableCameraUsage", &settings::NudgeOptionalFeatures::acceptableCameraUsage},
    {"acceptableScreenSharingUsage",
     &settings::NudgeOptionalFeatures::acceptableScreenSharingUsage},
    {"aggressiveUserExperience", &settings::NudgeOptionalFeatures::aggressiveUserExperience},
    {"aggressiveUserFullScreenExperience",
     &settings::NudgeOptionalFeatures::aggressiveUserFullScreenExperience},
    {"allowMovableWindowDuringAggressiveUserExperience",
     &settings::NudgeOptionalFeatures::allowMovableWindowDuringAggressiveUserExperience},
    {"attemptToBlockApplicationLaunches",
     &settings::NudgeOptionalFeatures::attemptToBlockApplicationLaunches},
};

std::string render(const settings::NudgeSettings& nudge, const Variant& variant) {
    const auto& features = nudge.optionalFeatures;
    const auto& requirements = nudge.osVersionRequirements;
    const auto& interface = nudge.userInterface;
    const auto list = [](const std::optional<std::string>& setting) {
        return renderJSONStringArray(parseBundleIDList(setting), "      ");
    };
    Lines json;
    json.line("{");
    json.line("    \"optionalFeatures\": {");
    json.member(6, "acceptableApplicationBundleIDs", list(features.acceptableApplicationBundleIDs),
                true);
    for (const auto& [name, setting] : userExperienceSwitches) {
        json.flag(6, name, (features.*setting).value_or(false));
    }
    json.flag(6, "attemptToFetchMajorUpgrade", variant.attemptToFetchMajorUpgrade);
    json.member(6, "blockedApplicationBundleIDs", list(features.blockedApplicationBundleIDs), true);
    json.flag(6, "enforceMinorUpdates", variant.enforceMinorUpdates);
    json.flag(6, "terminateApplicationsOnLaunch",
              features.terminateApplicationsOnLaunch.value_or(false), false);
    json.line("    },");
    json.line("    \"osVersionRequirements\": [");
    json.line("      {");
    if (variant.majorUpgradeAppPath) {
        json.text(8, "majorUpgradeAppPath", *variant.majorUpgradeAppPath);
    }
    json.text(8, "requiredInstallationDate", variant.requiredInstallationDate);
    json.text(8, "requiredMinimumOSVersion", variant.requiredMinimumOSVersion);
    json.text(8, "targetedOSVersionsRule", requirements.targetedOSVersionsRule, false);
    json.line("      }");
    json.line("    ],");
    json.line("    \"userExperience\": {");
    json.member(6, "elapsedRefreshCycle", std::to_string(nudge.userExperience.elapsedRefreshCycle),
                true);
    json.flag(6, "noTimers", nudge.userExperience.noTimers, false);
    json.line("    },");
    json.line("    \"userInterface\": {");
    if (variant.actionButtonPath) {
        json.text(6, "actionButtonPath", *variant.actionButtonPath);
    }
    json.text(6, "iconDarkPath", variant.iconPath);
    json.text(6, "iconLightPath", variant.iconPath);
    json.text(6, "screenShotDarkPath", interface.screenShotDarkPath);
    json.text(6, "screenShotLightPath", interface.screenShotLightPath);
    json.flag(6, "showDeferralCount", interface.showDeferralCount);
    json.flag(6, "simpleMode", interface.simpleMode);
    json.flag(6, "singleQuitButton", interface.singleQuitButton);
    json.line("      \"updateElements\": [");
    json.line("        {");
    json.text(10, "_language", variant.updateElements.language);
    json.text(10, "actionButtonText", requirements.actionButtonText);
    json.text(10, "mainHeader", variant.updateElements.mainHeader);
    json.text(10, "mainContentText", variant.updateElements.mainContentText);
    json.text(10, "subHeader", variant.updateElements.subHeader, false);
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
    const auto low = unicodeEscape(text.substr(6));
    return low && *low >= 0xDC00 && *low <= 0xDFFF ? 12 : 0;
}

} // namespace

std::string jsonStringContent(std::string_view text) {
    std::string content;
    while (!text.empty()) {
        if (const auto kept = escapeLength(text)) {
            content += text.substr(0, kept);
            text.remove_prefix(kept);
            continue;
        }
        const auto c = static_cast<unsigned char>(text.front());
        if (c == '"' || c == '\\') {
            content += '\\';
            content += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            content += c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : escaped;
        } else {
            content += static_cast<char>(c);
        }
        text.remove_prefix(1);
    }
    return content;
}

std::vector<std::string> parseBundleIDList(const std::optional<std::string>& setting) {
    const auto text = setting ? trimmed(*setting, whiteSpaceAndLineBreaks) : std::string_view();
    if (text.empty()) {
        return {};
    }
    if (text.starts_with('[')) {
        const auto parsed = nlohmann::json::parse(text, nullptr, false);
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
    std::string text = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += std::string(indent) + "  \"" + jsonStringContent(items[i]) + "\"";
        text += i + 1 < items.size() ? ",\n" : "\n";
    }
    return text + std::string(indent) + "]";
}

std::string renderNudgeJSON(const settings::NudgeSettings& nudge, const std::string& logoPath,
                            const std::string& enforcementDate, const std::string& targetVersion) {
    return render(nudge, Variant{
                             .attemptToFetchMajorUpgrade = false,
                             .enforceMinorUpdates =
                                 nudge.optionalFeatures.enforceMinorUpdates.value_or(false),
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
    return render(
        nudge, Variant{
                   .attemptToFetchMajorUpgrade = true,
                   .enforceMinorUpdates = false,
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
