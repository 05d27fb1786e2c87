#pragma once

#include "platform/PlatformFwd.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::tools {

// The Mac path of a file among the bundle's resources; none when the bundle lacks it.
[[nodiscard]] std::optional<std::string> bundleResource(const platform::Platform& mac,
                                                        std::string_view file);

// The pass phrase of the bundle's archives, from the deployment configuration; empty when none
// is configured, which no encrypted archive accepts. A secret: never logged, shown or passed on.
std::string archivePassword(const platform::Platform& mac);

} // namespace veltrane::tools
