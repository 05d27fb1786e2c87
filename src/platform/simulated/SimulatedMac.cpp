#include "platform/simulated/SimulatedMac.hpp"

#include "platform/FileDescriptor.hpp"
#include "platform/simulated/MacRoot.hpp"
#include "platform/simulated/RunningBundle.hpp"

#include <array>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane::platform::simulated {

SimulatedMac::SimulatedMac(MacPaths paths, uid_t realUid)
    : paths_(std::move(paths)), users_(paths_, realUid), machine_(paths_, users_),
      log_(paths_.onHost("/private/var/log/com.dorvik.veltrane.log")), processes_(paths_, users_),
      http_(paths_.onHost("/etc/ssl/cert.pem")) {}

Expected<std::unique_ptr<SimulatedMac>> SimulatedMac::forRunningExecutable(uid_t realUid) {
    // The link's text is where the executable was when it started; the link itself leads to the
    // file that runs, wherever it is now.
    constexpr auto self = "/proc/self/exe";
    std::array<char, PATH_MAX> text{};
    const auto length = ::readlink(self, text.data(), text.size());
    if (length <= 0 || static_cast<std::size_t>(length) == text.size()) {
        return std::unique_ptr<SimulatedMac>();
    }
    const std::filesystem::path executable(
        std::string_view(text.data(), static_cast<std::size_t>(length)));
    const auto root = findMacRoot(executable);
    if (!root) {
        return std::unique_ptr<SimulatedMac>();
    }
    const auto bundle = bundleMacPath(*root, executable);
    // The file that runs is the one the link opens: its name's stat agrees, but under valgrind,
    // whose tools count this program's start, it leads to valgrind's own.
    const FileDescriptor running(::open(self, O_PATH | O_CLOEXEC));
    struct stat identity {};
    if (running.get() < 0 || ::fstat(running.get(), &identity) != 0) {
        return Error{notRunning(bundle, "the executable that runs cannot be read")};
    }
    auto held = holdBundle(executable, bundle, {identity.st_dev, identity.st_ino});
    if (!held) {
        return held.error();
    }
    return std::make_unique<SimulatedMac>(MacPaths(*root, std::move(*held)), realUid);
}

} // namespace veltrane::platform::simulated
