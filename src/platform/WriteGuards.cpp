#include "platform/WriteGuards.hpp"

namespace veltrane::platform {

std::optional<WriteGuard> writeGuardFor(const Platform& mac, std::string_view userName) {
    return writeGuardFor(mac, mac.users.byName(userName));
}

std::optional<WriteGuard> writeGuardFor(const Platform& mac, const std::optional<User>& user) {
    if (!mac.users.hasRootRights() || !user || user->uid == 0) {
        return std::nullopt;
    }
    return WriteGuard{mac.paths.onHost(user->home), user->uid, user->gid};
}

} // namespace veltrane::platform
