#pragma once

#include "plist/Codec.hpp"
#include "settings/SettingsCoding.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <filesystem>
#include <string>

// alice's own files, where the agent running as alice reads them.
namespace veltrane::testing::agent_files {

inline const std::string settingsPlist =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";

inline void writeSettings(const std::filesystem::path& file,
                          const settings::AppSettings& settings) {
    writeFile(file, plist::writeXml(settings::encodeSettings(settings)));
}

} // namespace veltrane::testing::agent_files
