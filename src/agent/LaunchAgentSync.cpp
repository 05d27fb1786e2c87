#include "agent/LaunchAgentSync.hpp"

#include "settings/SettingsLoader.hpp"

#include <mutex>

namespace veltrane::agent {

void syncVeltraneLaunchAgent(const platform::Platform& mac, const UserLaunchAgent& agent) {
    const auto loaded = settings::AppSettingsLoader(mac).load();
    if (loaded) {
        // Whether a system-level agent forced the per-user one out is logged there.
        ignoreResult(
            syncVeltraneLaunchAgent(mac, agent, loaded->settings.main().enableVeltraneLaunchAgent));
    }
}

bool syncVeltraneLaunchAgent(const platform::Platform& mac, const UserLaunchAgent& agent,
                             bool enabled) {
    // The agent's timer and a Save may sync at once; two installs would both bootstrap, and the
    // loser would remove the file the winner bootstrapped.
    static std::mutex oneAtATime;
    const std::lock_guard lock(oneAtATime);
    if (systemLaunchAgentExists(mac)) {
        mac.log.write(
            "⚠️  System-level LaunchAgent detected — force-removing user-level agent "
            "if present");
        agent.removeUserLaunchAgent();
        return false;
    }
    if (enabled) {
        agent.installUserLaunchAgent();
    } else {
        agent.removeUserLaunchAgent();
    }
    return true;
}

} // namespace veltrane::agent
