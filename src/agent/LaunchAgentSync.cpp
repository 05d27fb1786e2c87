#include "agent/LaunchAgentSync.hpp"

#include "settings/SettingsLoader.hpp"

namespace veltrane::agent {

void syncVeltraneLaunchAgent(const platform::Platform& mac, const UserLaunchAgent& agent) {
    const auto loaded = settings::AppSettingsLoader(mac).load();
    if (!loaded) {
        return;
    }
    if (systemLaunchAgentExists(mac)) {
        mac.log.write(
            "⚠️  System-level LaunchAgent detected — force-removing user-level agent "
            "if present");
        agent.removeUserLaunchAgent();
        return;
    }
    if (loaded->settings.Main_Settings.front().enableVeltraneLaunchAgent) {
        agent.installUserLaunchAgent();
    } else {
        agent.removeUserLaunchAgent();
    }
}

} // namespace veltrane::agent
