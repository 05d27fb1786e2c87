#pragma once

#include "support/Expected.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace veltrane::platform {

// For a process with root rights that writes into another user's folder: no symbolic link is
// followed from `from` (the user's home folder, itself included) down to the file, and what is
// created is handed to the owner, so that the user's own processes can go on writing it.
struct WriteGuard {
    std::filesystem::path from;
    uid_t ownerUid = 0;
    gid_t ownerGid = 0;
};

// The whole file, or an Error that names the path and the reason. Under a guard only a regular
// file reached without following a link is read.
Expected<std::string> readFile(const std::filesystem::path& path,
                               const std::optional<WriteGuard>& guard = std::nullopt);

struct AtomicWrite {
    // false: the write fails when a file is already there, even one that appeared meanwhile.
    bool replaceExisting = true;
    std::optional<WriteGuard> guard;
};

// Writes the file whole or not at all: the data goes to a new temporary file in the same folder,
// which then takes the file's place. A new file gets the mode a plain write would give it; a
// replaced one keeps its mode. Missing folders are not created.
Expected<Done> writeFileAtomically(const std::filesystem::path& file, std::string_view data,
                                   const AtomicWrite& how = {});

// Creates the folder and any missing folders above it. Under a guard the walk starts at `from`,
// follows no link and hands each folder it creates to the owner.
Expected<Done> createFolders(const std::filesystem::path& folder,
                             const std::optional<WriteGuard>& guard = std::nullopt);

// An advisory lock held on a lock file, released when the value goes away.
class FileLock {
public:
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    ~FileLock();

    // Waits until the lock file (created when missing, under the same guard rules) is locked.
    static Expected<FileLock> acquire(const std::filesystem::path& lockFile,
                                      const std::optional<WriteGuard>& guard = std::nullopt);

private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace veltrane::platform
