#pragma once

#include "platform/PlatformFwd.hpp"
#include "platform/Users.hpp"

#include <optional>

namespace veltrane::cli {

// The user logged in at the console, for whom the commands act. None when nobody is, or when the
// login window or the setup assistant holds the console.
[[nodiscard]] std::optional<platform::User> consoleUser(const platform::Platform& mac);

} // namespace veltrane::cli
