#pragma once

#include "platform/HeldBundle.hpp"

#include <optional>
#include <string>
#include <vector>

namespace veltrane::cli {

// Why root must not run the bundle whose parts were found so, in the MDM scripts' words
// ("Contents is not root's"), for the first part at fault; none when every part is root's and
// writable by neither group nor others. A bundle that another account can change could have been
// made to run anything as root.
[[nodiscard]] std::optional<std::string>
whyRootRefuses(const std::vector<platform::BundlePart>& parts);

} // namespace veltrane::cli
