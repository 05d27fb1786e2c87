#pragma once

#include "platform/PlatformFwd.hpp"
#include "settings/SettingsTree.hpp"
#include "support/Expected.hpp"

#include <string_view>

namespace veltrane::settings_window {

// Writes the settings over the file at the Mac path whole or not at all: encoded and read back
// first, then a temporary file beside it, flushed to disk and renamed over it, with the old
// file's mode and owner. A crash or a full disk leaves the old file (the loader refuses a torn
// one and never replaces a per-user file it cannot decode). A file the process may not write is
// left alone.
Expected<Done> writeSettingsFile(const platform::Platform& mac, std::string_view path,
                                 const settings::AppSettings& settings);

} // namespace veltrane::settings_window
