#pragma once

#include "platform/MacPaths.hpp"
#include "plist/Value.hpp"

#include <optional>
#include <string>

namespace veltrane::platform::simulated {

// The root dictionary of a property-list file; none when the file is missing or does not parse
// into a dictionary. The machine's fact files are read leniently: a broken one means "unknown".
std::optional<plist::Dictionary> readPlistDictionary(const std::filesystem::path& file);

// A string of that dictionary; none when it or the key is missing or holds another type.
std::optional<std::string> readPlistString(const std::filesystem::path& file, std::string_view key);

// The simulated machine's own facts, which a real Mac keeps in the system's databases.
inline std::filesystem::path machinePlist(const MacPaths& paths) {
    return paths.onHost("/private/var/db/simulated-machine.plist");
}

} // namespace veltrane::platform::simulated
