#pragma once

#include "platform/Files.hpp"
#include "support/Expected.hpp"

#include <string>
#include <string_view>

// Folder operations the tools need beyond the platform's, each relative to opened folders; their
// errors name the files as the platform's do.
namespace veltrane::tools {

// Moves the folder `name` of `from` to the same name in `to` (both on one file system), following
// no link there. A file or folder already there is first moved to `aside` in `from`, and back when
// the move fails.
Expected<Done> replaceFolder(const platform::Folder& from, const std::string& name,
                             const platform::Folder& to, const std::string& aside);

} // namespace veltrane::tools
