#pragma once

#include "platform/FileDescriptor.hpp"
#include "support/Expected.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace veltrane::platform {

// A file as the file system reaches it and as messages name it: on a simulated Mac the host path
// under the Mac's root and the Mac's own path. A host path alone names itself.
struct FilePath {
    FilePath(std::filesystem::path host) : onHost(std::move(host)), shown(onHost.string()) {}
    FilePath(std::filesystem::path host, std::string mac)
        : onHost(std::move(host)), shown(std::move(mac)) {}

    FilePath parent() const;

    std::filesystem::path onHost;
    std::string shown;
};

// For a process with root rights that writes into another user's folder: no symbolic link is
// followed from `from` (the user's home folder, itself included) down to the file, a file of the
// user's is used only when it is a regular file with one link, owned by the user or by root, and
// what is created is handed to the owner, so that the user's own processes can go on writing it.
struct WriteGuard {
    std::filesystem::path from;
    uid_t ownerUid = 0;
    gid_t ownerGid = 0;
};

// The errors of this file carry the bare reason as their cause and the system's error number as
// their code: ENOENT for a file that is not there, EFBIG for one over the size asked for, EPERM
// for one a guard refuses, EWOULDBLOCK for a lock another process holds.

struct FileRead {
    std::optional<WriteGuard> guard;
    // A larger file is refused without being read.
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max();
};

// The whole file, or an Error that names the path and the reason.
Expected<std::string> readFile(const FilePath& file, const FileRead& how = {});

struct AtomicWrite {
    // false: the write fails when a file is already there, even one that appeared meanwhile.
    bool replaceExisting = true;
    // The file's mode; none: a new file gets the mode a plain write would give it, and a replaced
    // one keeps its mode.
    std::optional<mode_t> mode;
};

// Writes the file whole or not at all: the data goes to a new temporary file in the same folder,
// which then takes the file's place, and the folder is synced. Missing folders are not created.
Expected<Done> writeFileAtomically(const FilePath& file, std::string_view data,
                                   const AtomicWrite& how = {},
                                   const std::optional<WriteGuard>& guard = std::nullopt);

// Removes the temporary files that writers of `file` that were killed left behind. Only for a
// caller that holds the file's lock, which every writer of the file takes.
void removeStaleTemporaries(const FilePath& file, const std::optional<WriteGuard>& guard);

// Renames the file to `name` in its folder, or to `name` followed by "-2", "-3" ... when that is
// taken; never over a file that is there. Returns where it went.
Expected<FilePath> moveAside(const FilePath& file, const std::string& name,
                             const std::optional<WriteGuard>& guard);

// Creates the folder and any missing folders above it. Under a guard the walk starts at `from`,
// follows no link and hands each folder it creates to the owner.
Expected<Done> createFolders(const FilePath& folder,
                             const std::optional<WriteGuard>& guard = std::nullopt);

// An advisory lock held on a lock file, released when the value goes away.
class FileLock {
public:
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&&) = delete;
    ~FileLock();

    // Locks the lock file (created when missing, under the same guard rules), waiting at most
    // `wait` for another process to let go of it. A lock file is its user's alone (mode 0600),
    // since any process that can open it can hold it: one made with a wider mode is narrowed.
    static Expected<FileLock> acquire(const FilePath& lockFile,
                                      const std::optional<WriteGuard>& guard = std::nullopt,
                                      std::chrono::milliseconds wait = std::chrono::seconds(10));

private:
    friend class Folder;
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_;
};

// A folder opened once, for a caller that does several things in it: each of them is done in the
// folder that was opened, whatever takes its place on the way later, and under a guard the walk
// that opened it followed no link. The functions above do the same as the ones of this class for
// the folder of their file, opened for that one call.
class Folder {
public:
    // Under a guard the walk starts at `from` and follows no link; `creating` makes the folders
    // that are missing on the way, handed to the guard's owner.
    static Expected<Folder> open(const FilePath& folder,
                                 const std::optional<WriteGuard>& guard = std::nullopt,
                                 bool creating = false);

    // A folder the caller's own walk opened (with O_DIRECTORY), named in messages by `path`.
    static Folder opened(FilePath path, FileDescriptor fd);

    // The folder, as messages name it.
    const FilePath& path() const { return path_; }
    // The file of that name in this folder, as messages name it.
    FilePath file(std::string_view name) const;
    // The folder's descriptor, for the system's calls relative to it; it stays this folder's.
    int descriptor() const { return fd_.get(); }

    // Creates the folder `name` here, which must not exist yet, with exactly this mode whatever
    // the umask, and returns it opened. The mode is set on the folder that was made, and a link or
    // another's folder put in its place meanwhile is refused, never used. Under a guard the folder
    // is handed to the guard's owner.
    Expected<Folder> createFolder(std::string_view name, mode_t mode) const;

    Expected<std::string>
    read(std::string_view name,
         std::size_t maxBytes = std::numeric_limits<std::size_t>::max()) const;
    Expected<Done> writeAtomically(std::string_view name, std::string_view data,
                                   const AtomicWrite& how = {}) const;
    void removeStaleTemporaries(std::string_view name) const;
    Expected<FilePath> moveAside(std::string_view name, const std::string& newName) const;
    // The lock is on the file the name leads to once it is taken: one removed meanwhile, so that
    // a later locker finds a new one, is not kept. The lock file's mode as FileLock::acquire's.
    Expected<FileLock> lock(std::string_view name,
                            std::chrono::milliseconds wait = std::chrono::seconds(10)) const;
    // Removes the entry `name` here: a link itself, never what it leads to.
    Expected<Done> remove(std::string_view name) const;

private:
    Folder(FilePath path, FileDescriptor fd, std::optional<WriteGuard> guard);
    Expected<FileDescriptor> openLockFile(std::string_view name) const;
    // Whether `name` here is the file that `fd` has open.
    bool names(std::string_view name, const FileDescriptor& fd) const;

    FilePath path_;
    FileDescriptor fd_;
    std::optional<WriteGuard> guard_;
};

} // namespace veltrane::platform
