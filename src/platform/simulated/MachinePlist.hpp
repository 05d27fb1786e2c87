#pragma once

#include "platform/MacPaths.hpp"
#include "plist/Value.hpp"

#include <optional>
#include <string>

namespace veltrane::platform::simulated {

// A string of a property-list file's root dictionary; none when the file is missing, does not
// parse into a dictionary, or lacks the key or holds another type there. The machine's fact files
// are read leniently: a broken one means "unknown".
[[nodiscard]] std::optional<std::string> readPlistString(const std::filesystem::path& file,
                                                         std::string_view key);

// The simulated machine's own facts, which a real Mac keeps in the system's databases.
inline std::filesystem::path machinePlist(const MacPaths& paths) {
    return paths.onHost("/private/var/db/simulated-machine.plist");
}

} // namespace veltrane::platform::simulated
