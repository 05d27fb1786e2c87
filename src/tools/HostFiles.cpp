#include "tools/HostFiles.hpp"

#include "platform/FileDescriptor.hpp"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veltrane::tools {
namespace {

Error systemError(const std::string& what, const platform::FilePath& path, int error = errno) {
    return Error{what + " " + path.shown + ": " + std::strerror(error)};
}

std::vector<std::string> entryNames(int folder) {
    std::vector<std::string> names;
    const int copy = ::dup(folder);
    if (copy < 0) {
        return names;
    }
    DIR* listing = ::fdopendir(copy);
    if (listing == nullptr) {
        ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(listing);
    return names;
}

void removeEntry(int folder, const std::string& name);

void removeContents(int folder) {
    for (const auto& name : entryNames(folder)) {
        removeEntry(folder, name);
    }
}

void removeEntry(int folder, const std::string& name) {
    struct stat entry {};
    if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
        return;
    }
    if (!S_ISDIR(entry.st_mode)) {
        ::unlinkat(folder, name.c_str(), 0);
        return;
    }
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    platform::FileDescriptor child(::openat(folder, name.c_str(), flags));
    if (child.get() < 0 && errno == EACCES) {
        // A folder extracted without read or search rights for its owner.
        ::fchmodat(folder, name.c_str(), 0700, 0);
        child.reset(::openat(folder, name.c_str(), flags));
    }
    if (child.get() >= 0) {
        removeContents(child.get());
    }
    ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

} // namespace

Expected<Done> writePlainFile(const platform::FilePath& file, std::string_view data,
                              std::optional<mode_t> mode) {
    platform::FileDescriptor fd(
        ::open(file.onHost.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
        return systemError("cannot write", file);
    }
    if (mode && ::fchmod(fd.get(), *mode) != 0) {
        return systemError("cannot set the mode of", file);
    }
    while (!data.empty()) {
        const ssize_t n = ::write(fd.get(), data.data(), data.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return systemError("cannot write", file, n < 0 ? errno : EIO);
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    if (::close(fd.release()) != 0) {
        return systemError("cannot write", file);
    }
    return Done{};
}

Expected<Done> createFolderExclusively(const platform::FilePath& folder, mode_t mode) {
    if (::mkdir(folder.onHost.c_str(), 0700) != 0) {
        return systemError("cannot create the folder", folder);
    }
    // The umask only takes rights away; the mode is set whole once the folder is ours.
    if (::chmod(folder.onHost.c_str(), mode) != 0) {
        const int error = errno;
        ::rmdir(folder.onHost.c_str());
        return systemError("cannot set the mode of", folder, error);
    }
    return Done{};
}

Expected<Done> replaceFolder(const std::filesystem::path& from, const platform::FilePath& to,
                             const std::filesystem::path& aside) {
    struct stat existing {};
    const bool replacing = ::lstat(to.onHost.c_str(), &existing) == 0;
    if (replacing && ::rename(to.onHost.c_str(), aside.c_str()) != 0) {
        return systemError("cannot replace", to);
    }
    if (::rename(from.c_str(), to.onHost.c_str()) != 0) {
        const int error = errno;
        if (replacing) {
            ::rename(aside.c_str(), to.onHost.c_str());
        }
        return systemError("cannot create", to, error);
    }
    return Done{};
}

void removeTree(const std::filesystem::path& path) {
    const auto parent =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    const platform::FileDescriptor folder(
        ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) {
        removeEntry(folder.get(), path.filename().string());
    }
}

} // namespace veltrane::tools
