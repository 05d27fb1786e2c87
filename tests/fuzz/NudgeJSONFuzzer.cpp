// Feeds arbitrary settings texts (NUL-separated, as valid UTF-8 like every settings string) into
// both Nudge configuration variants. The text must always be JSON that a strict reader takes, and
// each setting must read back as written, its valid JSON escapes read as JSON reads them.
#include "engine/NudgeJSON.hpp"
#include "settings/DefaultSettings.hpp"
#include "support/Utf8.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace veltrane;
using nlohmann::json;

void require(bool holds) {
    if (!holds) {
        __builtin_trap();
    }
}

// What a JSON reader makes of a setting text that keeps only valid escapes: at each backslash the
// longest escape that reads as JSON is read so; any other character is itself.
std::string expectedReading(std::string_view text) {
    std::string reading;
    while (!text.empty()) {
        bool escaped = false;
        for (const std::size_t length : {12, 6, 2}) {
            if (text.front() != '\\' || text.size() < length) {
                continue;
            }
            const auto piece =
                json::parse("\"" + std::string(text.substr(0, length)) + "\"", nullptr, false);
            if (!piece.is_discarded()) {
                reading += piece.get<std::string>();
                text.remove_prefix(length);
                escaped = true;
                break;
            }
        }
        if (!escaped) {
            reading += text.front();
            text.remove_prefix(1);
        }
    }
    return reading;
}

void requireReads(const json& value, std::string_view written) {
    require(value.is_string() && value.get<std::string>() == expectedReading(written));
}

void requireList(const json& value, const std::optional<std::string>& setting) {
    const auto items = engine::parseBundleIDList(setting);
    require(value.is_array() && value.size() == items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        requireReads(value[i], items[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (!isValidUtf8(input)) {
        return 0;
    }
    std::array<std::string, 8> texts;
    std::size_t field = 0;
    for (const char c : input) {
        if (c == '\0') {
            field = (field + 1) % texts.size();
        } else {
            texts[field] += c;
        }
    }
    const auto& [header, body, path, date, version, rule, list, url] = texts;

    auto nudge = settings::defaultSettings(plist::Date{0}).nudge();
    nudge.updateElements.mainHeader = header;
    nudge.updateElements_Major.mainContentText = body;
    nudge.userInterface.screenShotDarkPath = path;
    nudge.osVersionRequirements.targetedOSVersionsRule = rule;
    nudge.optionalFeatures.blockedApplicationBundleIDs = list;

    const auto minor =
        json::parse(engine::renderNudgeJSON(nudge, path, date, version), nullptr, false);
    require(!minor.is_discarded());
    requireReads(minor.at("userInterface").at("updateElements")[0].at("mainHeader"), header);
    requireReads(minor.at("userInterface").at("iconDarkPath"), path);
    requireReads(minor.at("userInterface").at("screenShotDarkPath"), path);
    requireReads(minor.at("osVersionRequirements")[0].at("requiredInstallationDate"), date);
    requireReads(minor.at("osVersionRequirements")[0].at("requiredMinimumOSVersion"), version);
    requireReads(minor.at("osVersionRequirements")[0].at("targetedOSVersionsRule"), rule);
    requireList(minor.at("optionalFeatures").at("blockedApplicationBundleIDs"), list);

    const auto major = json::parse(
        engine::renderMajorNudgeJSON(nudge, date, version, path, true, url), nullptr, false);
    require(!major.is_discarded());
    requireReads(major.at("userInterface").at("updateElements")[0].at("mainContentText"), body);
    requireReads(major.at("osVersionRequirements")[0].at("majorUpgradeAppPath"), path);
    requireReads(major.at("userInterface").at("iconLightPath"),
                 path + "/Contents/Resources/InstallAssistant.icns");
    if (!url.empty()) {
        requireReads(major.at("userInterface").at("actionButtonPath"), url);
    }
    return 0;
}
