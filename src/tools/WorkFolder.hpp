#pragma once

#include "platform/MacPaths.hpp"
#include "support/Expected.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrane::tools {

// A folder of one tool run, "<parent>/<prefix><UUID>": created exclusively with mode 0700 (never
// one that exists already, nor through a link in its place) and removed with everything in it when
// the value goes away, without following links, unless it is kept.
class WorkFolder {
public:
    // parent: a Mac path.
    static Expected<WorkFolder> create(const platform::MacPaths& paths, std::string_view parent,
                                       std::string_view prefix);

    WorkFolder(WorkFolder&& other) noexcept;
    WorkFolder& operator=(WorkFolder&&) = delete;
    ~WorkFolder();

    const std::string& macPath() const { return macPath_; }
    const std::filesystem::path& hostPath() const { return hostPath_; }
    // Leaves the folder in place at the end.
    void keep() { kept_ = true; }
    // Removes the folder now, unless it is kept.
    void remove();

private:
    WorkFolder(std::string macPath, std::filesystem::path hostPath)
        : macPath_(std::move(macPath)), hostPath_(std::move(hostPath)) {}

    std::string macPath_;
    std::filesystem::path hostPath_;
    bool kept_ = false;
};

} // namespace veltrane::tools
