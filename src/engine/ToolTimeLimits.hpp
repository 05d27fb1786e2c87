#pragma once

#include "platform/Processes.hpp"

#include <chrono>

namespace veltrane::engine {

// How long a check's run lets each tool it waits for run. One still running then has hung: it is
// stopped, and its step goes on as for a tool that cannot run. seedutil, pgrep and launchctl take
// platform::systemToolTimeLimit; the notifier's dialogs have none, as they wait for the person.

// softwareupdate --list and --list-full-installers ask Apple's catalog: minutes on a slow network.
inline constexpr std::chrono::minutes softwareupdateListingTimeLimit{5};
// customPendingUpdateCommand and customPastDueCommand, the administrator's own scripts: as long
// as a listing, since the check waits for them.
inline constexpr std::chrono::minutes administratorCommandTimeLimit{5};
// softwareupdate --fetch-full-installer transfers a full macOS installer of some 15 GB.
inline constexpr std::chrono::hours installerDownloadTimeLimit{3};

} // namespace veltrane::engine
