#pragma once

#include <string_view>

namespace veltrane::tools {

// Where the tools make their work folders: the Mac's temporary folder, writable by every user.
inline constexpr std::string_view temporaryFolder = "/private/tmp";

} // namespace veltrane::tools
