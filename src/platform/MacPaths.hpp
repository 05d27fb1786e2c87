#pragma once

#include "platform/Files.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrane::platform {

// Components speak of the Mac's own paths ("/Library/Preferences/..."); only the call that
// touches the file system or starts a process puts the root of the (possibly simulated) Mac in
// front of them.
class MacPaths {
public:
    // root: the folder that stands for "/"; bundle: the application bundle's Mac path.
    MacPaths(std::filesystem::path root, std::string bundle);

    const std::filesystem::path& root() const { return root_; }
    // Where a Mac path is on this machine. A relative path is taken as relative to the root.
    std::filesystem::path onHost(std::string_view macPath) const;
    // The same file as the file operations take it, named by its Mac path in their messages.
    FilePath file(std::string_view macPath) const {
        return {onHost(macPath), std::string(macPath)};
    }
    // Whether a file or folder is at the Mac path; an empty path names nothing.
    bool exists(std::string_view macPath) const;

    // "/Applications/Veltrane.app" or wherever the running bundle is.
    const std::string& bundle() const { return bundle_; }
    // The bundle's "Contents/Resources" folder, as a Mac path.
    std::string bundleResources() const { return bundle_ + "/Contents/Resources"; }

private:
    std::filesystem::path root_;
    std::string bundle_;
};

} // namespace veltrane::platform
