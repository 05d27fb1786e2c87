#include "cli/RuntimeStateEdit.hpp"

#include "cli/ConsoleUser.hpp"
#include "platform/Platform.hpp"
#include "settings/RuntimeState.hpp"

#include <cerrno>

namespace veltrane::cli {
namespace {

Expected<platform::User> targetOf(const platform::Platform& mac) {
    auto user = consoleUser(mac);
    if (!user) {
        user = mac.users.processUser();
    }
    if (!user) {
        return Error{"❌ Nobody is logged in and the process's user is not in the user database: "
                     "no runtime plist to change."};
    }
    return *user;
}

// The Mac path that the messages name; looked up only for them.
std::string pathOf(const platform::Platform& mac, const std::string& user) {
    return settings::RuntimeStateStore(mac).runtimePlistPath(user);
}

// A lock that another process holds for all of the wait is told as such, and what the guard of a
// user's folder refused (a link, a hard link or another's file in the place of the plist or of its
// lock) with the file it found it at; other failures get the advice.
Error writeFailure(const platform::Platform& mac, const std::string& user, const Error& error,
                   std::string_view advice) {
    const auto path = pathOf(mac, user);
    if (error.code == EPERM) {
        return Error{"❌ Failed to write runtime plist at " + path + ": " + error.message + "."};
    }
    return Error{
        "❌ Failed to write runtime plist at " + path + ". " +
        (error.code == EWOULDBLOCK ? "It is locked by another process." : std::string(advice))};
}

} // namespace

CommandOutcome changeRuntimeState(const platform::Platform& mac,
                                  const std::function<void(plist::Dictionary&)>& change,
                                  const UserMessage& success) {
    const auto user = targetOf(mac);
    if (!user) {
        return user.error();
    }
    const auto written = settings::RuntimeStateStore(mac).update(*user, change);
    if (!written) {
        return writeFailure(mac, user->name, written.error(),
                            "Check that the directory exists and is writable.");
    }
    return success(user->name);
}

CommandOutcome removeRuntimeKey(const platform::Platform& mac, const RuntimeKeyRemoval& removal) {
    const auto user = targetOf(mac);
    if (!user) {
        return user.error();
    }
    const settings::RuntimeStateStore store(mac);
    const auto loaded = store.load(*user);
    if (!loaded) {
        return Error{"❌ Failed to read runtime plist at " + pathOf(mac, user->name) + ": " +
                     loaded.error().cause + "."};
    }
    const auto& state = *loaded;
    if (!state) {
        return "ℹ️  No runtime plist found at " + pathOf(mac, user->name) + " — nothing to " +
               std::string(removal.nothingToDo) + ".";
    }
    const auto stored = state->find(removal.key);
    if (stored == state->end() || !removal.isSet(stored->second)) {
        return removal.notSet(user->name);
    }
    const auto written = store.update(*user, [&](plist::Dictionary& current) {
        const auto found = current.find(removal.key);
        if (found != current.end() && removal.isSet(found->second)) {
            current.erase(found);
        }
    });
    if (!written) {
        return writeFailure(mac, user->name, written.error(), "Check that the file is writable.");
    }
    return removal.removed(stored->second, user->name);
}

} // namespace veltrane::cli
