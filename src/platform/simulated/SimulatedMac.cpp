#include "platform/simulated/SimulatedMac.hpp"

#include "platform/simulated/MacRoot.hpp"
#include "platform/simulated/RunningBundle.hpp"

#include <sys/stat.h>

namespace veltrane::platform::simulated {

SimulatedMac::SimulatedMac(MacPaths paths, uid_t realUid)
    : paths_(std::move(paths)), users_(paths_, realUid), machine_(paths_, users_),
      log_(paths_.onHost("/private/var/log/com.dorvik.veltrane.log")), processes_(paths_, users_),
      http_(paths_.onHost("/etc/ssl/cert.pem")) {}

Expected<std::unique_ptr<SimulatedMac>> SimulatedMac::forRunningExecutable(uid_t realUid) {
    // The link's text is where the executable was when it started; the link itself leads to the
    // file that runs, wherever it is now.
    constexpr auto self = "/proc/self/exe";
    std::error_code error;
    const auto executable = std::filesystem::read_symlink(self, error);
    const auto root = error ? std::nullopt : findMacRoot(executable);
    if (!root) {
        return std::unique_ptr<SimulatedMac>();
    }
    const auto bundle = bundleMacPath(*root, executable);
    struct stat running {};
    if (::stat(self, &running) != 0) {
        return Error{notRunning(bundle, "the executable that runs cannot be read")};
    }
    auto held = holdBundle(executable, bundle, {running.st_dev, running.st_ino});
    if (!held) {
        return held.error();
    }
    return std::make_unique<SimulatedMac>(MacPaths(*root, std::move(*held)), realUid);
}

} // namespace veltrane::platform::simulated
