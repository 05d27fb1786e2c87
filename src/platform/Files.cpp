#include "platform/Files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace veltrane::platform {
namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

Error systemError(const std::string& what, const std::filesystem::path& path, int error = errno) {
    return Error{what + " " + path.string() + ": " + std::strerror(error)};
}

// The folder that holds the file, opened so that, under a guard, no link on the way is followed.
// `creating` makes the folders that are missing on the way.
Expected<Descriptor> openFolder(const std::filesystem::path& folder,
                                const std::optional<WriteGuard>& guard, bool creating = false) {
    if (!guard) {
        Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0) {
            return systemError("cannot open the folder", folder);
        }
        return fd;
    }
    const auto below = folder.lexically_relative(guard->from);
    // A ".." anywhere, not only in front ("sub/../../etc"), would climb out of `from`.
    if (below.empty() || std::ranges::find(below, "..") != below.end()) {
        return Error{"cannot write " + folder.string() + ": it is not inside " +
                     guard->from.string()};
    }
    Descriptor fd(::open(guard->from.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        return systemError("cannot open the folder (links are not followed here)", guard->from);
    }
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    for (const auto& part : below) {
        if (part == ".") {
            continue;
        }
        Descriptor next(::openat(fd.get(), part.c_str(), flags));
        if (next.get() < 0 && errno == ENOENT && creating) {
            if (::mkdirat(fd.get(), part.c_str(), 0777) != 0 && errno != EEXIST) {
                return systemError("cannot create the folder", folder);
            }
            next = Descriptor(::openat(fd.get(), part.c_str(), flags));
            if (next.get() >= 0) {
                [[maybe_unused]] const int handed =
                    ::fchown(next.get(), guard->ownerUid, guard->ownerGid);
            }
        }
        if (next.get() < 0) {
            return systemError("cannot open the folder (links are not followed here)", folder);
        }
        fd = std::move(next);
    }
    return fd;
}

std::string temporaryName(const std::string& name) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    return "." + name + "." + std::to_string(random() % 1'000'000'000'000ULL) + ".tmp";
}

bool writeAll(int fd, std::string_view data) {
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

bool isRegularFile(int fd) {
    struct stat opened {};
    return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
}

// Opened without following a link, and only a regular file: a named pipe the user planted would
// otherwise block the process. O_NONBLOCK changes nothing for a regular file.
Expected<Descriptor> openGuarded(const std::filesystem::path& file, const WriteGuard& guard) {
    auto folder = openFolder(file.parent_path(), guard);
    if (!folder) {
        return folder.error();
    }
    Descriptor fd(::openat(folder->get(), file.filename().c_str(),
                           O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        return systemError("cannot open (links are not followed here)", file);
    }
    if (!isRegularFile(fd.get())) {
        return Error{"cannot read " + file.string() + ": it is not a regular file"};
    }
    return fd;
}

} // namespace

Expected<Done> createFolders(const std::filesystem::path& folder,
                             const std::optional<WriteGuard>& guard) {
    if (!guard) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) {
            return Error{"cannot create the folder " + folder.string() + ": " + error.message()};
        }
        return Done{};
    }
    auto opened = openFolder(folder, guard, true);
    if (!opened) {
        return opened.error();
    }
    return Done{};
}

Expected<std::string> readFile(const std::filesystem::path& path,
                               const std::optional<WriteGuard>& guard) {
    Descriptor fd;
    if (guard) {
        auto opened = openGuarded(path, *guard);
        if (!opened) {
            return opened.error();
        }
        fd = std::move(*opened);
    } else {
        fd = Descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) {
            return systemError("cannot open", path);
        }
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) {
            return content;
        }
        if (n < 0 && errno != EINTR) {
            return systemError("cannot read", path);
        }
        if (n > 0) {
            content.append(buffer, static_cast<std::size_t>(n));
        }
    }
}

Expected<Done> writeFileAtomically(const std::filesystem::path& file, std::string_view data,
                                   const AtomicWrite& how) {
    auto folder = openFolder(file.parent_path(), how.guard);
    if (!folder) {
        return folder.error();
    }
    const int dir = folder->get();
    const auto name = file.filename().string();

    struct stat existing {};
    const bool exists = ::fstatat(dir, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !how.replaceExisting) {
        return systemError("cannot write", file, EEXIST);
    }
    // Under a guard only a regular file is replaced: a link or a pipe in its place is the user's
    // doing, and the guarded read did not look through it either.
    if (exists && how.guard && !S_ISREG(existing.st_mode)) {
        return Error{"cannot replace " + file.string() + ": it is not a regular file"};
    }

    std::string temporary;
    Descriptor fd;
    for (int attempt = 0; fd.get() < 0; ++attempt) {
        temporary = temporaryName(name);
        // 0666 lets the process's umask decide, as for a plain write.
        fd = Descriptor(::openat(dir, temporary.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.get() < 0 && (errno != EEXIST || attempt > 100)) {
            return systemError("cannot create a temporary file for", file);
        }
    }
    const auto discard = [&](const char* what) {
        const int error = errno;
        ::unlinkat(dir, temporary.c_str(), 0);
        return systemError(what, file, error);
    };
    if (exists && S_ISREG(existing.st_mode) && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
        return discard("cannot keep the mode of");
    }
    if (how.guard && ::fchown(fd.get(), how.guard->ownerUid, how.guard->ownerGid) != 0) {
        return discard("cannot hand over");
    }
    if (!writeAll(fd.get(), data) || ::fsync(fd.get()) != 0) {
        return discard("cannot write");
    }
    if (how.replaceExisting) {
        if (::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) {
            return discard("cannot replace");
        }
    } else {
        // A link, unlike a rename, never replaces a file that appeared since the test above.
        if (::linkat(dir, temporary.c_str(), dir, name.c_str(), 0) != 0) {
            return discard("cannot write");
        }
        ::unlinkat(dir, temporary.c_str(), 0);
    }
    return Done{};
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        ::close(fd_); // closing releases the lock
    }
}

Expected<FileLock> FileLock::acquire(const std::filesystem::path& lockFile,
                                     const std::optional<WriteGuard>& guard) {
    auto folder = openFolder(lockFile.parent_path(), guard);
    if (!folder) {
        return folder.error();
    }
    const auto name = lockFile.filename().string();
    // O_NONBLOCK: opening a named pipe in place of the lock file must not block.
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    Descriptor fd(::openat(folder->get(), name.c_str(), flags));
    if (fd.get() < 0 && errno == ENOENT) {
        fd = Descriptor(::openat(folder->get(), name.c_str(), flags | O_CREAT, 0666));
        if (fd.get() >= 0 && guard) {
            [[maybe_unused]] const int handed =
                ::fchown(fd.get(), guard->ownerUid, guard->ownerGid);
        }
    }
    if (fd.get() < 0) {
        return systemError("cannot open the lock file", lockFile);
    }
    if (guard && !isRegularFile(fd.get())) {
        return Error{"cannot lock " + lockFile.string() + ": it is not a regular file"};
    }
    while (::flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return systemError("cannot lock", lockFile);
        }
    }
    return FileLock(fd.release());
}

} // namespace veltrane::platform
