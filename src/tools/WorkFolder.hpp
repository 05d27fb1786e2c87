#pragma once

#include "platform/Files.hpp"
#include "platform/MacPaths.hpp"
#include "support/Expected.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrane::tools {

// A folder of one tool run, "<parent>/<prefix><UUID>": created exclusively with mode 0700 (never
// one that exists already, nor through a link in its place) and removed with everything in it when
// the value goes away, without following links, unless it is kept. Both folders stay open, so that
// what is done in them through folder() and parent() is done in the folders that were made and
// opened, whatever takes their names later.
class WorkFolder {
public:
    // parent: a Mac path.
    static Expected<WorkFolder> create(const platform::MacPaths& paths, std::string_view parent,
                                       std::string_view prefix);
    static Expected<WorkFolder> create(platform::Folder parent, std::string_view prefix);

    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    ~WorkFolder();

    std::string macPath() const { return parent_.file(name_).shown; }
    std::filesystem::path hostPath() const { return parent_.file(name_).onHost; }
    const platform::Folder& folder() const { return folder_; }
    const platform::Folder& parent() const { return parent_; }
    // Leaves the folder in place at the end.
    void keep() { kept_ = true; }
    // Removes the folder now, unless it is kept.
    void remove();

private:
    WorkFolder(platform::Folder parent, std::string name, platform::Folder folder);

    platform::Folder parent_;
    std::string name_;
    platform::Folder folder_;
    bool kept_ = false;
};

} // namespace veltrane::tools
