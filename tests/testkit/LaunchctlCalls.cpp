/*
 * Gives the launchctl calls expected from this process for the asked action, aimed at the user's
 * gui domain; None gives no calls.
 */
#include "testkit/LaunchctlCalls.hpp"

#include "testkit/MacPathsInTests.hpp"

#include <string>

namespace veltrane::testing {

std::vector<StandInCall> launchctlCalls(uid_t user, Launchctl asked) {
    // User 501 gives "gui/501".
    const auto gui = "gui/" + std::to_string(user);
    switch (asked) {
    case Launchctl::None:
        break;
    case Launchctl::Bootstrap:
        return {
            callByThisProcess("/bin/launchctl", {"bootstrap", gui, mac_path::aliceLaunchAgent})};
    case Launchctl::Bootout:
        return {callByThisProcess("/bin/launchctl", {"bootout", gui + "/com.dorvik.veltrane"})};
    }
    return {};
}

} // namespace veltrane::testing
