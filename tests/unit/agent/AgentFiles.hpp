#pragma once

#include "testkit/SettingsFiles.hpp"

#include <string>

// alice's own files, where the agent running as alice reads them.
namespace veltrane::testing::agent_files {

inline const std::string settingsPlist =
    "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";

using testing::writeSettings;

} // namespace veltrane::testing::agent_files
