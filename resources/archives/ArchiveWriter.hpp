#pragma once

#include "support/Expected.hpp"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veltrane::archives {

struct ArchiveEntry {
    enum class Kind { File, Folder, Link };
    std::string name;    // a folder's ends with "/"
    std::string content; // a link's is its target
    mode_t mode = 0644;  // the permission bits, set-id and sticky bits included
    Kind kind = Kind::File;
};

// Writes a zip archive of the entries in their order, with their modes as a Unix zip tool records
// them; with a password every file is encrypted with AES-256. Names are taken as they are, so that
// tests can make archives no extraction should accept.
Expected<Done> writeArchive(const std::filesystem::path& archive,
                            const std::vector<ArchiveEntry>& entries, const std::string& password);

} // namespace veltrane::archives
