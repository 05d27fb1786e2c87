/*
 * Answers the Mac's facts by reading files under the root: SystemVersion.plist for the version,
 * the machine plist for the hardware UUID, the /etc/localtime link for the time zone, and the
 * user's and then the system's global preferences for the languages. Nothing is cached, so each
 * call reads its file again, and a missing or malformed file gives a fixed fallback or an empty
 * answer.
 */
#include "platform/simulated/SimulatedMachine.hpp"

#include "platform/PlistFiles.hpp"
#include "platform/simulated/MachinePlist.hpp"
#include "support/Split.hpp"
#include "support/WholeNumber.hpp"

#include <system_error>

namespace veltrane::platform::simulated {
namespace {

// AppleLanguages of one .GlobalPreferences.plist; empty when it names none.
std::vector<std::string> appleLanguages(const std::filesystem::path& file) {
    std::vector<std::string> languages;
    const auto dictionary = readPlistDictionary(file);
    if (!dictionary) {
        return languages;
    }
    const auto found = dictionary->find("AppleLanguages");
    if (found == dictionary->end() || !found->second.is<plist::Array>()) {
        return languages;
    }
    for (const auto& element : *found->second.as<plist::Array>()) {
        // Elements that are not strings are passed over: ["fr", 3, "de"] gives fr, de.
        if (const auto* language = element.as<std::string>()) {
            languages.push_back(*language);
        }
    }
    return languages;
}

} // namespace

OperatingSystemVersion SimulatedMachine::operatingSystemVersion() const {
    const auto text =
        readPlistString(paths_.onHost("/System/Library/CoreServices/SystemVersion.plist"),
                        "ProductVersion")
            .value_or("");
    const auto parts = splitAt(text, '.');
    // "15.1" splits into "15" and "1"; index 2 is past the end and gives 0, and "15.x" gives 15,
    // 0, 0.
    const auto number = [&](std::size_t index) {
        return index < parts.size() ? parseWholeNumber(parts[index]).value_or(0) : 0;
    };
    return OperatingSystemVersion{number(0), number(1), number(2)};
}

std::optional<std::string> SimulatedMachine::hardwareUUID() const {
    return readPlistString(machinePlist(paths_), "HardwareUUID");
}

std::string SimulatedMachine::timeZone() const {
    std::error_code error;
    const auto target =
        std::filesystem::read_symlink(paths_.onHost("/etc/localtime"), error).string();
    constexpr std::string_view marker = "zoneinfo/";
    // rfind takes the last marker, so "/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris"; no
    // link, no marker, or nothing after it gives UTC.
    const auto at = target.rfind(marker);
    if (error || at == std::string::npos || at + marker.size() == target.size()) {
        return "UTC";
    }
    return target.substr(at + marker.size());
}

std::vector<std::string> SimulatedMachine::languages() const {
    constexpr std::string_view globalPreferences = "/Library/Preferences/.GlobalPreferences.plist";
    if (const auto user = users_.processUser()) {
        auto languages = appleLanguages(paths_.onHost(user->home + std::string(globalPreferences)));
        // An empty list from the user's own file falls through to the system's, then to "en".
        if (!languages.empty()) {
            return languages;
        }
    }
    auto languages = appleLanguages(paths_.onHost(globalPreferences));
    if (languages.empty()) {
        languages.emplace_back("en");
    }
    return languages;
}

} // namespace veltrane::platform::simulated
