#pragma once

#include <string>
#include <string_view>

namespace veltrane::agent {

inline constexpr std::string_view veltraneLaunchAgentLabel = "com.dorvik.veltrane";
// The system-level LaunchAgent; the per-user one lies at the same path below a home folder.
inline constexpr std::string_view systemLaunchAgentPath =
    "/Library/LaunchAgents/com.dorvik.veltrane.plist";

// The LaunchAgent that keeps the application running for the logged-in user, as the per-user file
// and the system-level package hold it. The executable path is written as XML text, so that an
// ampersand or a less-than sign in it reads back unchanged. `team` is the team identifier of the
// bundle's signing certificate, which SMAuthorizedClients names (settings::signingTeam).
std::string standardLaunchAgentPlistXML(std::string_view executablePath, std::string_view team);

// The LaunchAgent that runs the daily headless update check at hour:minute.
std::string headlessLaunchAgentPlistXML(std::string_view executablePath, std::string_view team,
                                        int hour, int minute);

} // namespace veltrane::agent
