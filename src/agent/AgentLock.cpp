#include "agent/AgentLock.hpp"

#include "platform/Platform.hpp"

#include <cerrno>

namespace veltrane::agent {
namespace {

constexpr std::string_view lockFileName = "com.dorvik.veltrane-agent.lock";

// The process's user's Preferences folder, made when missing; the walk from the home follows no
// link, as for a root process writing there.
Expected<platform::Folder> preferencesFolder(const platform::Platform& mac, bool creating) {
    const auto user = mac.users.processUser();
    if (!user) {
        return Error{"the process's user is not in the user database"};
    }
    const platform::WriteGuard fromHome{mac.paths.onHost(user->home), user->uid, user->gid};
    return platform::Folder::open(mac.paths.file(user->home + "/Library/Preferences"), fromHome,
                                  creating);
}

} // namespace

AgentLock claimAgentLock(const platform::Platform& mac) {
    auto folder = preferencesFolder(mac, true);
    auto lock = folder ? folder->lock(lockFileName, std::chrono::milliseconds::zero())
                       : Expected<platform::FileLock>(folder.error());
    if (lock) {
        return {std::move(*lock), false};
    }
    if (lock.error().code == EWOULDBLOCK) {
        mac.log.write("ℹ️  Another Veltrane agent runs for this user — this one ends");
        return {std::nullopt, true};
    }
    mac.log.write("⚠️  The agent cannot make sure it is its user's only one, and runs: " +
                  lock.error().message);
    return {};
}

void handOverAgentLock(const platform::Platform& mac) {
    const auto folder = preferencesFolder(mac, false);
    if (const auto removed = folder ? folder->remove(lockFileName) : Expected<Done>(folder.error());
        !removed && removed.error().code != ENOENT) {
        mac.log.write("⚠️  The agent's lock was not handed over, so the new agent may find it "
                      "held: " +
                      removed.error().message);
    }
}

} // namespace veltrane::agent
