#pragma once

#include "platform/Files.hpp"
#include "platform/MacPaths.hpp"
#include "support/Expected.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrane::platform {

// A folder of one run's files, "<parent>/<prefix><UUID>": created exclusively with mode 0700 (never
// one that exists already, nor through a link in its place) and removed with everything in it when
// the value goes away, without following links, unless it is kept. Both folders stay open, so that
// what is done in them through folder() and parent() is done in the folders that were made and
// opened, whatever takes their names later.
class WorkFolder {
public:
    // parent: a Mac path.
    static Expected<WorkFolder> create(const MacPaths& paths, std::string_view parent,
                                       std::string_view prefix);
    static Expected<WorkFolder> create(Folder parent, std::string_view prefix);

    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    ~WorkFolder();

    std::string macPath() const { return parent_.file(name_).shown; }
    std::filesystem::path hostPath() const { return parent_.file(name_).onHost; }
    const Folder& folder() const { return folder_; }
    const Folder& parent() const { return parent_; }
    // Leaves the folder in place at the end.
    void keep() { kept_ = true; }
    // Removes the folder now, unless it is kept.
    void remove();

private:
    WorkFolder(Folder parent, std::string name, Folder folder);

    Folder parent_;
    std::string name_;
    Folder folder_;
    bool kept_ = false;
};

} // namespace veltrane::platform
