#pragma once

#include "platform/MacPaths.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace veltrane::settings_window {

// The Mac path of a file this machine's panels chose; none for one outside the Mac's root.
[[nodiscard]] std::optional<std::string> macPathOfHostPath(const platform::MacPaths& paths,
                                                           const std::filesystem::path& host);

} // namespace veltrane::settings_window
