#include "tools/HostFiles.hpp"

#include "platform/FileDescriptor.hpp"

#include <cerrno>
#include <cstdio>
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

Expected<Done> replaceFolder(const platform::Folder& from, const std::string& name,
                             const platform::Folder& to, const std::string& aside) {
    struct stat existing {};
    const bool replacing =
        ::fstatat(to.descriptor(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing &&
        ::renameat(to.descriptor(), name.c_str(), from.descriptor(), aside.c_str()) != 0) {
        return systemError("cannot replace", to.file(name));
    }
    if (::renameat(from.descriptor(), name.c_str(), to.descriptor(), name.c_str()) != 0) {
        const int error = errno;
        if (replacing) {
            ::renameat(from.descriptor(), aside.c_str(), to.descriptor(), name.c_str());
        }
        return systemError("cannot create", to.file(name), error);
    }
    return Done{};
}

void removeTree(const platform::Folder& parent, const std::string& name) {
    removeEntry(parent.descriptor(), name);
}

} // namespace veltrane::tools
