#include "platform/Files.hpp"

#include "platform/FileDescriptor.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace veltrane::platform {
namespace {

Error failure(std::string_view what, const FilePath& file, const std::string& cause, int code) {
    return Error{std::string(what) + " " + file.shown + ": " + cause, cause, code};
}

Error systemError(std::string_view what, const FilePath& file, int error = errno) {
    return failure(what, file, std::strerror(error), error);
}

constexpr std::string_view linkInTheWay = "a link is in the way, which is not followed here";

// A refused link under a guard says so; other errors keep the system's reason.
Error guardedOpenError(std::string_view what, const FilePath& file, int error = errno) {
    return error == ELOOP ? failure(what, file, std::string(linkInTheWay), EPERM)
                          : systemError(what, file, error);
}

// Why a guard refuses a file of the user's, if it does.
std::optional<std::string> refusalOf(const struct stat& found, const WriteGuard& guard) {
    if (!S_ISREG(found.st_mode)) {
        return "it is not a regular file";
    }
    if (found.st_nlink != 1) {
        return "it has more than one link";
    }
    if (found.st_uid != guard.ownerUid && found.st_uid != 0) {
        return "it belongs to another user";
    }
    return std::nullopt;
}

// The folder, opened so that, under a guard, no link on the way is followed. `creating` makes the
// folders that are missing on the way.
Expected<FileDescriptor> openFolder(const FilePath& folder, const std::optional<WriteGuard>& guard,
                                    bool creating) {
    if (!guard) {
        FileDescriptor fd(::open(folder.onHost.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0) {
            return systemError("cannot open the folder", folder);
        }
        return fd;
    }
    const auto below = folder.onHost.lexically_relative(guard->from);
    // A ".." anywhere, not only in front ("sub/../../etc"), would climb out of `from`.
    if (below.empty() || std::ranges::find(below, "..") != below.end()) {
        return failure("cannot use the folder", folder, "it is not inside the user's home folder",
                       EPERM);
    }
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor fd(::open(guard->from.c_str(), flags));
    if (fd.get() < 0) {
        return guardedOpenError("cannot open the folder", folder);
    }
    for (const auto& part : below) {
        if (part == ".") {
            continue;
        }
        FileDescriptor next(::openat(fd.get(), part.c_str(), flags));
        if (next.get() < 0 && errno == ENOENT && creating) {
            if (::mkdirat(fd.get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
                return systemError("cannot create the folder", folder);
            }
            next = FileDescriptor(::openat(fd.get(), part.c_str(), flags));
            if (next.get() >= 0) {
                // Root's folder serves the write all the same; the user only owns it less.
                ignoreResult(::fchown(next.get(), guard->ownerUid, guard->ownerGid));
            }
        }
        if (next.get() < 0) {
            return guardedOpenError("cannot open the folder", folder);
        }
        fd = std::move(next);
    }
    return fd;
}

constexpr std::string_view temporarySuffix = ".tmp";

// A lock file is its user's alone.
constexpr mode_t lockFileMode = 0600;

std::string temporaryPrefix(const std::string& name) {
    return "." + name + ".";
}

// The number is the kernel's, drawn for each name: a generator would first have to be seeded,
// which costs a command more than the one name it makes. Without the kernel's, the clock's; the
// exclusive create tries again should a name be taken.
std::string temporaryName(const std::string& name) {
    std::uint64_t number = 0;
    if (::getrandom(&number, sizeof number, 0) != static_cast<ssize_t>(sizeof number)) {
        number =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return temporaryPrefix(name) + std::to_string(number % 1'000'000'000'000ULL) +
           std::string(temporarySuffix);
}

bool isTemporaryOf(std::string_view entry, const std::string& name) {
    const auto prefix = temporaryPrefix(name);
    if (!entry.starts_with(prefix) || !entry.ends_with(temporarySuffix) ||
        entry.size() <= prefix.size() + temporarySuffix.size()) {
        return false;
    }
    const auto number =
        entry.substr(prefix.size(), entry.size() - prefix.size() - temporarySuffix.size());
    return number.find_first_not_of("0123456789") == std::string_view::npos;
}

[[nodiscard]] bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

Error tooLarge(const FilePath& file, std::size_t maxBytes) {
    return failure("cannot read", file, "it is larger than " + std::to_string(maxBytes) + " bytes",
                   EFBIG);
}

// The whole of an opened file; under a guard only when the guard accepts it.
Expected<std::string> readOpened(const FileDescriptor& fd, const FilePath& file,
                                 const std::optional<WriteGuard>& guard, std::size_t maxBytes) {
    struct stat opened {};
    const bool known = ::fstat(fd.get(), &opened) == 0;
    if (guard) {
        if (!known) {
            return systemError("cannot read", file);
        }
        if (const auto refused = refusalOf(opened, *guard)) {
            return failure("cannot read", file, *refused, EPERM);
        }
    }
    if (known && S_ISREG(opened.st_mode) &&
        static_cast<std::uintmax_t>(opened.st_size) > maxBytes) {
        return tooLarge(file, maxBytes);
    }
    // Read straight into the string, sized by the file's length and one byte more, so that the
    // read that meets the end needs no second buffer; one that grows, or has no length, doubles.
    constexpr std::size_t leastRead = 4096;
    const bool regular = known && S_ISREG(opened.st_mode);
    std::string content(regular ? opened.st_size + 1 : leastRead, '\0');
    // A file on a disk that gives its whole length, and not the byte past it, has met its end: no
    // second read needs to find it. (The system's virtual files tell no length.)
    const auto length = static_cast<std::size_t>(opened.st_size);
    const bool endAtLength = regular && length > 0;
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.size()) {
            content.resize(filled + std::min(std::max(filled, leastRead), maxBytes - filled + 1));
        }
        const ssize_t n = ::read(fd.get(), content.data() + filled, content.size() - filled);
        if (n == 0) {
            content.resize(filled);
            return content;
        }
        if (n < 0 && errno != EINTR) {
            return systemError("cannot read", file);
        }
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
            // A file that grows while it is read, or one without an end, stops at the limit too.
            if (filled > maxBytes) {
                return tooLarge(file, maxBytes);
            }
            if (endAtLength && filled == length) {
                content.resize(filled);
                return content;
            }
        }
    }
}

} // namespace

FilePath FilePath::parent() const {
    return {onHost.parent_path(), std::filesystem::path(shown).parent_path().string()};
}

Expected<Done> createFolders(const FilePath& folder, const std::optional<WriteGuard>& guard) {
    if (!guard) {
        std::error_code error;
        std::filesystem::create_directories(folder.onHost, error);
        if (error) {
            return failure("cannot create the folder", folder, error.message(), error.value());
        }
        return Done{};
    }
    auto opened = Folder::open(folder, guard, true);
    if (!opened) {
        return opened.error();
    }
    return Done{};
}

Expected<std::string> readFile(const FilePath& file, const FileRead& how) {
    if (how.guard) {
        auto folder = Folder::open(file.parent(), how.guard);
        if (!folder) {
            return folder.error();
        }
        return folder->read(file.onHost.filename().string(), how.maxBytes);
    }
    const FileDescriptor fd(::open(file.onHost.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return systemError("cannot open", file);
    }
    return readOpened(fd, file, std::nullopt, how.maxBytes);
}

Expected<Done> writeFileAtomically(const FilePath& file, std::string_view data,
                                   const AtomicWrite& how, const std::optional<WriteGuard>& guard) {
    auto folder = Folder::open(file.parent(), guard);
    if (!folder) {
        return folder.error();
    }
    return folder->writeAtomically(file.onHost.filename().string(), data, how);
}

void removeStaleTemporaries(const FilePath& file, const std::optional<WriteGuard>& guard) {
    if (auto folder = Folder::open(file.parent(), guard)) {
        folder->removeStaleTemporaries(file.onHost.filename().string());
    }
}

Expected<FilePath> moveAside(const FilePath& file, const std::string& name,
                             const std::optional<WriteGuard>& guard) {
    auto folder = Folder::open(file.parent(), guard);
    if (!folder) {
        return folder.error();
    }
    return folder->moveAside(file.onHost.filename().string(), name);
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        ::close(fd_); // closing releases the lock
    }
}

Expected<FileLock> FileLock::acquire(const FilePath& lockFile,
                                     const std::optional<WriteGuard>& guard,
                                     std::chrono::milliseconds wait) {
    auto folder = Folder::open(lockFile.parent(), guard);
    if (!folder) {
        return folder.error();
    }
    return folder->lock(lockFile.onHost.filename().string(), wait);
}

Folder::Folder(FilePath path, FileDescriptor fd, std::optional<WriteGuard> guard)
    : path_(std::move(path)), fd_(std::move(fd)), guard_(std::move(guard)) {}

Expected<Folder> Folder::open(const FilePath& folder, const std::optional<WriteGuard>& guard,
                              bool creating) {
    auto fd = openFolder(folder, guard, creating);
    if (!fd) {
        return fd.error();
    }
    return Folder(folder, std::move(*fd), guard);
}

Folder Folder::opened(FilePath path, FileDescriptor fd) {
    return Folder(std::move(path), std::move(fd), std::nullopt);
}

Expected<Folder> Folder::createFolder(std::string_view name, mode_t mode) const {
    const std::string made(name);
    const auto folder = file(name);
    if (::mkdirat(fd_.get(), made.c_str(), 0700) != 0) {
        return systemError("cannot create the folder", folder);
    }
    // From here on the name is not trusted: whoever can write this folder may have swapped it.
    FileDescriptor fd(
        ::openat(fd_.get(), made.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        // With O_DIRECTORY a link says ENOTDIR rather than ELOOP.
        const int error = errno;
        struct stat found {};
        const bool link = ::fstatat(fd_.get(), made.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 &&
                          S_ISLNK(found.st_mode);
        return guardedOpenError("cannot open the folder", folder, link ? ELOOP : error);
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0 || opened.st_uid != ::geteuid()) {
        return failure("cannot use the folder", folder, "another folder took its place", EPERM);
    }
    if (::fchmod(fd.get(), mode) != 0) {
        const int error = errno;
        ::unlinkat(fd_.get(), made.c_str(), AT_REMOVEDIR); // only ever an empty folder
        return systemError("cannot set the mode of", folder, error);
    }
    if (guard_) {
        // Root's folder serves all the same; the user only owns it less.
        ignoreResult(::fchown(fd.get(), guard_->ownerUid, guard_->ownerGid));
    }
    return Folder(folder, std::move(fd), guard_);
}

FilePath Folder::file(std::string_view name) const {
    return {path_.onHost / name, (std::filesystem::path(path_.shown) / name).string()};
}

// Under a guard opened without following a link, and read only when the guard accepts it (a named
// pipe the user planted would otherwise block the process, a hard link carry another file's
// contents). O_NONBLOCK changes nothing for a regular file.
Expected<std::string> Folder::read(std::string_view name, std::size_t maxBytes) const {
    const auto file = this->file(name);
    const int flags =
        guard_ ? O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC : O_RDONLY | O_CLOEXEC;
    const FileDescriptor fd(::openat(fd_.get(), std::string(name).c_str(), flags));
    if (fd.get() < 0) {
        return guard_ ? guardedOpenError("cannot open", file) : systemError("cannot open", file);
    }
    return readOpened(fd, file, guard_, maxBytes);
}

Expected<Done> Folder::writeAtomically(std::string_view name, std::string_view data,
                                       const AtomicWrite& how) const {
    const int dir = fd_.get();
    const std::string target(name);
    const auto file = this->file(name);

    struct stat existing {};
    const bool exists = ::fstatat(dir, target.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !how.replaceExisting) {
        return systemError("cannot write", file, EEXIST);
    }
    // Under a guard only a file the guarded read would read is replaced: a link, a pipe or a
    // hard link in its place is the user's doing.
    if (exists && guard_) {
        if (const auto refused = refusalOf(existing, *guard_)) {
            return failure("cannot replace", file, *refused, EPERM);
        }
    }

    std::string temporary;
    FileDescriptor fd;
    for (int attempt = 0; fd.get() < 0; ++attempt) {
        temporary = temporaryName(target);
        // 0666 lets the process's umask decide, as for a plain write.
        fd = FileDescriptor(::openat(dir, temporary.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.get() < 0 && (errno != EEXIST || attempt > 100)) {
            return systemError("cannot create a temporary file for", file);
        }
    }
    const auto discard = [&](std::string_view what) {
        const int error = errno;
        ::unlinkat(dir, temporary.c_str(), 0);
        return systemError(what, file, error);
    };
    const auto keptMode = exists && S_ISREG(existing.st_mode)
                              ? std::optional<mode_t>(existing.st_mode & 07777)
                              : std::nullopt;
    if (const auto mode = how.mode ? how.mode : keptMode; mode && ::fchmod(fd.get(), *mode) != 0) {
        return discard("cannot set the mode of");
    }
    if (guard_ && ::fchown(fd.get(), guard_->ownerUid, guard_->ownerGid) != 0) {
        return discard("cannot hand over");
    }
    if (!writeAll(fd.get(), data) || ::fsync(fd.get()) != 0) {
        return discard("cannot write");
    }
    if (how.replaceExisting) {
        if (::renameat(dir, temporary.c_str(), dir, target.c_str()) != 0) {
            return discard("cannot replace");
        }
    } else {
        // A link, unlike a rename, never replaces a file that appeared since the test above.
        if (::linkat(dir, temporary.c_str(), dir, target.c_str(), 0) != 0) {
            return discard("cannot write");
        }
        ::unlinkat(dir, temporary.c_str(), 0);
    }
    // The new name lasts once the folder is on disk. The file is in place whatever this says,
    // and some file systems cannot sync a folder at all.
    ignoreResult(::fsync(dir));
    return Done{};
}

// Lists the folder on its own handle, from the start, into a buffer on the stack: a folder stream
// would take another descriptor and 32 KiB of heap, which cost a start more than the listing.
void Folder::removeStaleTemporaries(std::string_view name) const {
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0) {
        return;
    }
    const std::string target(name);
    alignas(dirent64) char entries[4096];
    ssize_t listed = 0;
    while ((listed = ::getdents64(fd_.get(), entries, sizeof entries)) > 0) {
        for (ssize_t at = 0; at < listed;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            if (isTemporaryOf(entry->d_name, target)) {
                ::unlinkat(fd_.get(), entry->d_name, 0);
            }
            at += entry->d_reclen;
        }
    }
}

Expected<FilePath> Folder::moveAside(std::string_view name, const std::string& newName) const {
    const int dir = fd_.get();
    const std::string current(name);
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const auto candidate = attempt == 1 ? newName : newName + "-" + std::to_string(attempt);
        struct stat taken {};
        if (::fstatat(dir, candidate.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
            continue;
        }
        if (::renameat(dir, current.c_str(), dir, candidate.c_str()) != 0) {
            return systemError("cannot move aside", file(name));
        }
        return file(candidate);
    }
    return systemError("cannot move aside", file(name), EEXIST);
}

Expected<FileDescriptor> Folder::openLockFile(std::string_view name) const {
    const auto lockFile = file(name);
    const std::string target(name);
    // O_NONBLOCK: opening a named pipe in place of the lock file must not block.
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    FileDescriptor fd(::openat(fd_.get(), target.c_str(), flags));
    if (fd.get() < 0 && errno == ENOENT) {
        fd = FileDescriptor(::openat(fd_.get(), target.c_str(), flags | O_CREAT, lockFileMode));
        if (fd.get() >= 0 && guard_) {
            // A lock file root keeps locks all the same.
            ignoreResult(::fchown(fd.get(), guard_->ownerUid, guard_->ownerGid));
        }
    }
    if (fd.get() < 0) {
        return guard_ ? guardedOpenError("cannot open the lock file", lockFile)
                      : systemError("cannot open the lock file", lockFile);
    }
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) {
        return systemError("cannot lock", lockFile);
    }
    if (guard_) {
        if (const auto refused = refusalOf(opened, *guard_)) {
            return failure("cannot lock", lockFile, *refused, EPERM);
        }
    }
    // Whoever can open a lock file can hold its lock, and a reader's open is enough: its user's
    // lock file, made with a wider mode before or by another umask, is made theirs alone. One of
    // root's in a user's folder stays open to the user.
    const auto user = guard_ ? guard_->ownerUid : ::geteuid();
    if (S_ISREG(opened.st_mode) && opened.st_uid == user &&
        (opened.st_mode & 07777) != lockFileMode) {
        ignoreResult(::fchmod(fd.get(), lockFileMode));
    }
    return fd;
}

bool Folder::names(std::string_view name, const FileDescriptor& fd) const {
    struct stat named {};
    struct stat opened {};
    return ::fstatat(fd_.get(), std::string(name).c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd.get(), &opened) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

Expected<FileLock> Folder::lock(std::string_view name, std::chrono::milliseconds wait) const {
    const auto lockFile = file(name);
    // The lock file lies in a folder its user owns, who can hold it for ever: the wait ends. The
    // clock is read only once the lock is found held; the first look at it costs a start a fault.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    for (int attempt = 1;; ++attempt) {
        auto fd = openLockFile(name);
        if (!fd) {
            return fd.error();
        }
        while (::flock(fd->get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno != EWOULDBLOCK) {
                return systemError("cannot lock", lockFile);
            }
            const auto now = std::chrono::steady_clock::now();
            if (!deadline) {
                deadline = now + wait;
            }
            if (now >= *deadline) {
                return failure("cannot lock", lockFile, "it is locked by another process",
                               EWOULDBLOCK);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A file removed or replaced between its opening and its locking is locked by no one
        // else who comes later: the lock is taken again on the file the name leads to now.
        if (names(name, *fd)) {
            return FileLock(fd->release());
        }
        if (attempt == 100) {
            return failure("cannot lock", lockFile, "it is replaced again and again", EBUSY);
        }
    }
}

Expected<Done> Folder::remove(std::string_view name) const {
    if (::unlinkat(fd_.get(), std::string(name).c_str(), 0) != 0) {
        return systemError("cannot remove", file(name));
    }
    return Done{};
}

} // namespace veltrane::platform
