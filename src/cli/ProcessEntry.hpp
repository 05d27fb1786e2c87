#pragma once

#include "platform/PlatformFwd.hpp"
#include "support/Expected.hpp"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace veltrane::cli {

// What the entry hands over to the layers above it, which link the user interface.
struct EntryHooks {
    // Runs the menu-bar agent until it ends; returns the exit status.
    std::function<int()> startAgent;
    // Requests the application's own user-initiated update check, without waiting for it.
    std::function<void()> checkForNewAppVersion;
};

// Finds the Mac the program runs on: null on a machine that is neither a Mac nor a simulated one,
// and an Error when the bundle the executable was started from cannot be held. What it returns
// lives as long as the process.
using FindMac = std::function<Expected<const platform::Platform*>()>;

// Runs the first command of the fixed option order that the arguments (argument 0 dropped) hold,
// or starts the agent when they hold none; returns the exit status. The usage text is printed
// before the Mac is looked for, as it needs none of it; where findMac finds none, or an Error,
// only the usage text is offered. Run as root, nothing but the usage text is offered either unless
// the held bundle is root's (as the MDM scripts check).
int runProcessEntry(const std::vector<std::string>& arguments, const FindMac& findMac,
                    const EntryHooks& hooks, std::ostream& out, std::ostream& err);

} // namespace veltrane::cli
