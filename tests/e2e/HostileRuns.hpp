#pragma once

#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacUnderTest.hpp"
#include "testkit/SettingsFiles.hpp"
#include "testkit/UpdateInfoReplies.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the end-to-end tests of hostile users, servers and tools share: deployed settings, the
// runtime plists and release dates.
namespace veltrane::testing::hostile {

inline const std::string systemSettings = "/Library/Preferences/com.dorvik.veltrane.settings.plist";
inline const std::string& alicePlist = mac_path::aliceRuntimePlist;
inline const std::string rootPlist =
    "/var/root/Library/Preferences/com.dorvik.veltrane-runtime.plist";

// Settings as an installer package deploys them: the grace period off unless a test wants it.
inline void deploy(const MacUnderTest& mac,
                   const std::function<void(settings::AppSettings&)>& change = {}) {
    writeDefaultSettings(mac.onHost(systemSettings), [&](settings::AppSettings& settings) {
        settings.Main_Settings.front().enableEnrollmentGracePeriod = false;
        if (change) {
            change(settings);
        }
    });
}

// A release date `days` whole days before today, UTC, as the service sends it.
inline std::string releasedDaysAgo(int days) {
    using namespace std::chrono;
    return releaseDateText(floor<std::chrono::days>(system_clock::now()) - std::chrono::days{days});
}

// The internet date-time with milliseconds of a moment `days` before now, as EnrollmentDate.
inline std::string enrolledDaysAgo(int days) {
    using namespace std::chrono;
    const auto moment = floor<seconds>(system_clock::now()) - std::chrono::days{days};
    const auto day = floor<std::chrono::days>(moment);
    const year_month_day date{day};
    const hh_mm_ss time{moment - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.000Z",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

inline bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::ranges::find(lines, line) != lines.end();
}

inline bool hasLineStartingWith(const std::vector<std::string>& lines, std::string_view start) {
    return std::ranges::any_of(lines,
                               [&](const std::string& line) { return line.starts_with(start); });
}

inline void putState(const MacUnderTest& mac, const std::string& path,
                     const plist::Dictionary& state) {
    writeFile(mac.onHost(path), plist::writeXml(state));
}

// The dictionary of the file; none when there is none or it does not parse into one.
inline std::optional<plist::Dictionary> stateAt(const MacUnderTest& mac, const std::string& path) {
    const auto text = mac.file(path);
    const auto root = text ? plist::parse(*text) : Expected<plist::Value>(Error{"no file"});
    if (!root || !root->is<plist::Dictionary>()) {
        return std::nullopt;
    }
    return *root->as<plist::Dictionary>();
}

// The names in the folder that start so.
inline std::vector<std::string> namesStartingWith(const std::filesystem::path& folder,
                                                  std::string_view start) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (const auto name = entry.path().filename().string(); name.starts_with(start)) {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace veltrane::testing::hostile
