#pragma once

#include "platform/Files.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace veltrane::tools {

// How an extraction ended, as unzip's own exit codes, which the tools' texts show.
enum class ExtractionStatus {
    Extracted = 0,
    RejectedEntry = 2, // an absolute path, a "..", a link or a special file
    Damaged = 3,
    Unreadable = 9,     // no archive there, or not one at all
    CannotWrite = 50,   // the disk is full, or the destination refuses a file or a folder
    WrongPassword = 82, // decryption failed, or its data did not check out
};

inline int exitCode(ExtractionStatus status) {
    return static_cast<int>(status);
}

// Extracts a (possibly encrypted) zip archive into the destination folder, already opened, in
// this process, so that the password never reaches a command line. Every entry is checked before
// anything is written; files of an earlier extraction are replaced; the folder is never left
// through a link. Modes come from the archive, masked to 0777. A failure part-way leaves what was
// written so far.
ExtractionStatus extractArchive(const std::filesystem::path& archive,
                                const platform::Folder& destination, const std::string& password);

// The content of one file of the archive, named by its path inside it; none when the archive has
// no such file or it cannot be read.
[[nodiscard]] std::optional<std::string> readArchiveFile(const std::filesystem::path& archive,
                                                         const std::filesystem::path& file,
                                                         const std::string& password);

} // namespace veltrane::tools
