#pragma once

#include "settings/AppSettings.hpp"

#include <filesystem>

namespace veltrane::testing {

// Writes the settings to the file as the Settings window saves them: encoded, as XML.
void writeSettings(const std::filesystem::path& file, const settings::AppSettings& settings);

} // namespace veltrane::testing
