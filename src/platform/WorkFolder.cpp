#include "platform/WorkFolder.hpp"

#include "platform/FileDescriptor.hpp"
#include "support/Uuid.hpp"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace veltrane::platform {
namespace {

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

// Removes the entry with everything in it, following no link: a link is removed, never what it
// names. Errors are ignored; what could not be removed stays.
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
    FileDescriptor child(::openat(folder, name.c_str(), flags));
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

Expected<WorkFolder> WorkFolder::create(const MacPaths& paths, std::string_view parent,
                                        std::string_view prefix) {
    auto opened = Folder::open(paths.file(parent));
    if (!opened) {
        return opened.error();
    }
    return create(std::move(*opened), prefix);
}

Expected<WorkFolder> WorkFolder::create(Folder parent, std::string_view prefix) {
    auto name = std::string(prefix) + newUuidString();
    auto folder = parent.createFolder(name, 0700);
    if (!folder) {
        return folder.error();
    }
    return WorkFolder(std::move(parent), std::move(name), std::move(*folder));
}

WorkFolder::WorkFolder(Folder parent, std::string name, Folder folder)
    : parent_(std::move(parent)), name_(std::move(name)), folder_(std::move(folder)) {}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : parent_(std::move(other.parent_)), name_(std::move(other.name_)),
      folder_(std::move(other.folder_)), kept_(std::exchange(other.kept_, true)) {}

WorkFolder::~WorkFolder() {
    remove();
}

void WorkFolder::remove() {
    if (!kept_) {
        removeEntry(parent_.descriptor(), name_);
        kept_ = true;
    }
}

} // namespace veltrane::platform
