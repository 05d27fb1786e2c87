#pragma once

#include "platform/MacPaths.hpp"
#include "settings/SettingsTree.hpp"
#include "support/Expected.hpp"

#include <string>
#include <string_view>

namespace veltrane::tools {

// The settings as an exported file holds them: the settings property list's own format, every
// element of the four arrays included.
std::string settingsPlistText(const settings::AppSettings& settings);

// Writes them at the Mac path through a temporary file beside it, renamed over whatever is there:
// a link planted at the path is replaced, never written through, and a failed write leaves the
// old file.
Expected<Done> writeSettingsExport(const platform::MacPaths& paths,
                                   const settings::AppSettings& settings, std::string_view macPath);

} // namespace veltrane::tools
