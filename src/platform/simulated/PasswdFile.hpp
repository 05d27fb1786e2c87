#pragma once

#include "platform/Users.hpp"

#include <string_view>
#include <vector>

namespace veltrane::platform::simulated {

// The entries of an /etc/passwd text (name:password:uid:gid:gecos:home:shell). Comment lines and
// lines that are not well formed are passed over, as the system's own lookup does.
std::vector<User> parsePasswd(std::string_view text);

} // namespace veltrane::platform::simulated
