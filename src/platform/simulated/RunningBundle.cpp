/*
 * Opens the bundle folder once, checks through that descriptor that it holds the executable that
 * runs, and hands the descriptor on as the held bundle's folder.
 */
#include "platform/simulated/RunningBundle.hpp"

#include <fcntl.h>
#include <sys/stat.h>

namespace veltrane::platform::simulated {

Expected<HeldBundle> holdBundle(const std::filesystem::path& executable, std::string bundleMacPath,
                                FileIdentity running) {
    const auto refused = [&](const std::string& why) {
        return Error{notRunning(bundleMacPath, why)};
    };
    // Three steps up from the executable: /r/App.app/Contents/MacOS/tool gives /r/App.app.
    const auto bundle = executable.parent_path().parent_path().parent_path();
    FileDescriptor fd(::open(bundle.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Above the standard streams, which a child's redirections and a detached child's own take.
    if (fd.get() >= 0 && fd.get() <= STDERR_FILENO) {
        // F_DUPFD_CLOEXEC takes the lowest free descriptor from 3 up; should it fail, fd is
        // negative and the refusal below follows.
        fd = FileDescriptor(::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    }
    if (fd.get() < 0) {
        return refused("the bundle folder cannot be read");
    }
    const auto name = executable.filename().string();
    const auto inBundle = "Contents/MacOS/" + name;
    struct stat found {};
    // AT_SYMLINK_NOFOLLOW makes a symbolic link put there show its own device and inode, so it
    // fails the match.
    if (::fstatat(fd.get(), inBundle.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 ||
        found.st_dev != running.device || found.st_ino != running.inode) {
        return refused(inBundle + " is not the executable that runs");
    }
    const FilePath held("/proc/self/fd/" + std::to_string(fd.get()), std::move(bundleMacPath));
    return HeldBundle{Folder::opened(held, std::move(fd)), name};
}

} // namespace veltrane::platform::simulated
