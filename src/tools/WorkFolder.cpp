#include "tools/WorkFolder.hpp"

#include "tools/HostFiles.hpp"
#include "tools/Uuid.hpp"

#include <utility>

namespace veltrane::tools {

Expected<WorkFolder> WorkFolder::create(const platform::MacPaths& paths, std::string_view parent,
                                        std::string_view prefix) {
    auto opened = platform::Folder::open(paths.file(parent));
    if (!opened) {
        return opened.error();
    }
    return create(std::move(*opened), prefix);
}

Expected<WorkFolder> WorkFolder::create(platform::Folder parent, std::string_view prefix) {
    auto name = std::string(prefix) + newUuidString();
    auto folder = parent.createFolder(name, 0700);
    if (!folder) {
        return folder.error();
    }
    return WorkFolder(std::move(parent), std::move(name), std::move(*folder));
}

WorkFolder::WorkFolder(platform::Folder parent, std::string name, platform::Folder folder)
    : parent_(std::move(parent)), name_(std::move(name)), folder_(std::move(folder)) {}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : parent_(std::move(other.parent_)), name_(std::move(other.name_)),
      folder_(std::move(other.folder_)), kept_(std::exchange(other.kept_, true)) {}

WorkFolder::~WorkFolder() {
    remove();
}

void WorkFolder::remove() {
    if (!kept_) {
        removeTree(parent_, name_);
        kept_ = true;
    }
}

} // namespace veltrane::tools
