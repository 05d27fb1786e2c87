#pragma once

#include "platform/Files.hpp"
#include "platform/HeldBundle.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::platform {

// Components speak of the Mac's own paths ("/Library/Preferences/..."); only the call that
// touches the file system or starts a process puts the root of the (possibly simulated) Mac in
// front of them.
class MacPaths {
public:
    // root: the folder that stands for "/"; bundle: the application bundle's Mac path, only
    // named: its files are reached by their paths, as for texts that speak of another bundle.
    MacPaths(std::filesystem::path root, std::string bundle);
    // The bundle this process runs from, held: its files are reached through the folder held.
    MacPaths(std::filesystem::path root, HeldBundle bundle);

    const std::filesystem::path& root() const { return root_; }
    // Where a Mac path is on this machine. A relative path is taken as relative to the root. A
    // path in the held bundle leads through the folder held, whatever has its path now.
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

    // The bundle held; none when it is only named.
    const HeldBundle* heldBundle() const { return held_ ? &*held_ : nullptr; }

    // A Mac path as a child is to be handed it.
    struct ForChild {
        std::string path;
        // The folder the child must start in for the path to lead where it should; none for a
        // path that leads there from anywhere.
        const Folder* workingFolder = nullptr;
    };
    // A path in the held bundle relative to the bundle's folder ("./Contents/..."), which the
    // child then starts in, so that it reaches the bundle held; any other path as it is.
    ForChild forChild(std::string_view macPath) const;

private:
    // What of the Mac path lies below the held bundle: "" for the bundle itself; none for a path
    // elsewhere.
    std::optional<std::string_view> belowHeldBundle(std::string_view macPath) const;

    std::filesystem::path root_;
    std::string bundle_;
    std::optional<HeldBundle> held_;
};

} // namespace veltrane::platform
