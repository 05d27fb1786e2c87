/*
 * Looks users up in the /etc/passwd under the root, read and parsed again on each query, and finds
 * the console user by the name the machine plist records.
 */
#include "platform/simulated/SimulatedUsers.hpp"

#include "platform/Files.hpp"
#include "platform/simulated/MachinePlist.hpp"
#include "platform/simulated/PasswdFile.hpp"

#include <algorithm>

namespace veltrane::platform::simulated {

std::vector<User> SimulatedUsers::database() const {
    const auto text = readFile(paths_.onHost("/etc/passwd"));
    // An unreadable or missing file gives no users, so every lookup then finds none.
    return text ? parsePasswd(*text) : std::vector<User>{};
}

std::optional<User> SimulatedUsers::byName(std::string_view name) const {
    const auto users = database();
    // The first entry with that name wins when several share it.
    const auto found = std::ranges::find(users, name, &User::name);
    return found == users.end() ? std::nullopt : std::optional<User>(*found);
}

std::optional<User> SimulatedUsers::byUid(uid_t uid) const {
    const auto users = database();
    const auto found = std::ranges::find(users, uid, &User::uid);
    return found == users.end() ? std::nullopt : std::optional<User>(*found);
}

std::optional<User> SimulatedUsers::consoleUser() const {
    const auto name = readPlistString(machinePlist(paths_), "ConsoleUser");
    // An empty name counts as no console user, never as a lookup.
    if (!name || name->empty()) {
        return std::nullopt;
    }
    return byName(*name);
}

} // namespace veltrane::platform::simulated
