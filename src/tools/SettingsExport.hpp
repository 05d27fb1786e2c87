#pragma once

#include "platform/MacPaths.hpp"
#include "settings/AppSettings.hpp"
#include "support/Expected.hpp"

#include <string>
#include <string_view>

namespace veltrane::tools {

// The settings as an exported file holds them: the settings property list's own format, every
// element of the four arrays included.
std::string settingsPlistText(const settings::AppSettings& settings);

// Writes them at the Mac path in one plain write, over any file already there.
Expected<Done> writeSettingsExport(const platform::MacPaths& paths,
                                   const settings::AppSettings& settings, std::string_view macPath);

} // namespace veltrane::tools
