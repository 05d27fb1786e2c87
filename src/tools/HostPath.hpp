#pragma once

#include "platform/MacPaths.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace veltrane::tools {

// The Mac path of a path on this machine, as a panel hands it back; none when it lies outside the
// Mac's root (only a simulated Mac has an outside).
std::optional<std::string> macPathOf(const platform::MacPaths& paths,
                                     const std::filesystem::path& host);

} // namespace veltrane::tools
