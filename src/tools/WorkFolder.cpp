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
    auto hostPath = paths.onHost(macPath);
    if (auto created = createFolderExclusively(hostPath, 0700); !created) {
        return created.error();
    }
    return WorkFolder(std::move(macPath), std::move(hostPath));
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
