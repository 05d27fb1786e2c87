#include "platform/WriteGuards.hpp"

namespace veltrane::platform {

std::optional<WriteGuard> writeGuardFor(const Platform& mac, std::string_view userName) {
    const auto user = mac.users.byName(userName);
    if (!mac.users.hasRootRights() || !user || user->uid == 0) {
        return std::nullopt;
    }
    return WriteGuard{mac.paths.onHost(user->home), user->uid, user->gid};
}

} // namespace veltrane::platform
