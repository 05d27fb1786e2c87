#include "tools/WorkFolder.hpp"

#include "tools/HostFiles.hpp"
#include "tools/Uuid.hpp"

#include <utility>

namespace veltrane::tools {

Expected<WorkFolder> WorkFolder::create(const platform::MacPaths& paths, std::string_view parent,
                                        std::string_view prefix) {
    auto macPath = std::string(parent);
    if (!macPath.ends_with('/')) {
        macPath += '/';
    }
    macPath += std::string(prefix) + newUuidString();
    auto folder = paths.file(macPath);
    if (auto created = createFolderExclusively(folder, 0700); !created) {
        return created.error();
    }
    return WorkFolder(std::move(macPath), std::move(folder.onHost));
}

WorkFolder::WorkFolder(WorkFolder&& other) noexcept
    : macPath_(std::move(other.macPath_)), hostPath_(std::move(other.hostPath_)),
      kept_(std::exchange(other.kept_, true)) {}

WorkFolder::~WorkFolder() {
    remove();
}

void WorkFolder::remove() {
    if (!kept_) {
        removeTree(hostPath_);
        kept_ = true;
    }
}

} // namespace veltrane::tools
