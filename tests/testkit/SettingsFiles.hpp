#pragma once

#include "settings/SettingsTree.hpp"

#include <filesystem>
#include <functional>

namespace veltrane::testing {

// Writes the settings to the file as the Settings window saves them: encoded, as XML.
void writeSettings(const std::filesystem::path& file, const settings::AppSettings& settings);
// The same with the default settings, dated at the epoch, after the change.
void writeDefaultSettings(const std::filesystem::path& file,
                          const std::function<void(settings::AppSettings&)>& change = {});

} // namespace veltrane::testing
