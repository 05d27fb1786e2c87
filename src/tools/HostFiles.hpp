#pragma once

#include "platform/Files.hpp"
#include "support/Expected.hpp"

#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/types.h>

// File operations the tools need beyond the platform's atomic writes; their errors name the files
// as the platform's do.
namespace veltrane::tools {

// Writes the file in one plain write, replacing what was there. With a mode the file gets exactly
// that mode, whatever the umask; without one a new file gets what a plain write gives it.
Expected<Done> writePlainFile(const platform::FilePath& file, std::string_view data,
                              std::optional<mode_t> mode = std::nullopt);

// Creates the folder, which must not exist yet, with exactly this mode.
Expected<Done> createFolderExclusively(const platform::FilePath& folder, mode_t mode);

// Moves the folder `from` to `to` (both on one file system), following no link at `to`. A file
// or folder already at `to` is first moved to `aside`, and back when the move fails.
Expected<Done> replaceFolder(const std::filesystem::path& from, const platform::FilePath& to,
                             const std::filesystem::path& aside);

// Removes the file or folder with everything in it, following no link: a link is removed, never
// what it names. Errors are ignored; what could not be removed stays.
void removeTree(const std::filesystem::path& path);

} // namespace veltrane::tools
