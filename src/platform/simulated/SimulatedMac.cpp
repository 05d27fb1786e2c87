#include "platform/simulated/SimulatedMac.hpp"

#include "platform/simulated/MacRoot.hpp"

namespace veltrane::platform::simulated {

SimulatedMac::SimulatedMac(std::filesystem::path root, std::string bundle, uid_t realUid)
    : paths_(std::move(root), std::move(bundle)), users_(paths_, realUid), machine_(paths_, users_),
      log_(paths_.onHost("/private/var/log/com.dorvik.veltrane.log")), processes_(paths_, users_),
      http_(paths_.onHost("/etc/ssl/cert.pem")) {}

std::unique_ptr<SimulatedMac> SimulatedMac::forExecutable(const std::filesystem::path& executable,
                                                          uid_t realUid) {
    const auto root = findMacRoot(executable);
    if (!root) {
        return nullptr;
    }
    return std::make_unique<SimulatedMac>(*root, bundleMacPath(*root, executable), realUid);
}

} // namespace veltrane::platform::simulated
