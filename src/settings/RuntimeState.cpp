#include "settings/RuntimeState.hpp"

#include "platform/Files.hpp"
#include "plist/Codec.hpp"
#include "support/InternetDateTime.hpp"
#include "support/Split.hpp"

#include <vector>

namespace veltrane::settings {
namespace {

constexpr std::string_view runtimePlistInHome =
    "/Library/Preferences/com.dorvik.veltrane-runtime.plist";

} // namespace

std::string RuntimeStateStore::runtimePlistPath(std::string_view userName) const {
    return platform::homeFolderOf(mac_.users, userName) + std::string(runtimePlistInHome);
}

std::string RuntimeStateStore::processUserName() const {
    const auto user = mac_.users.processUser();
    return user ? user->name : std::string();
}

std::string RuntimeStateStore::runtimePlistPathForCurrentUser() const {
    return runtimePlistPath(processUserName());
}

std::optional<plist::Dictionary> RuntimeStateStore::readIfPresent(std::string_view userName) const {
    const auto data =
        platform::readFile(mac_.paths.onHost(runtimePlistPath(userName)), guardFor(userName));
    if (!data) {
        return std::nullopt;
    }
    auto root = plist::parse(*data);
    if (!root || !root->is<plist::Dictionary>()) {
        return std::nullopt;
    }
    return std::move(*root->as<plist::Dictionary>());
}

plist::Dictionary RuntimeStateStore::read(std::string_view userName) const {
    return readIfPresent(userName).value_or(plist::Dictionary{});
}

// Root writing for another user follows no link in that user's home folder and leaves the files
// to the user, whose own agent goes on writing them.
std::optional<platform::WriteGuard> RuntimeStateStore::guardFor(std::string_view userName) const {
    const auto user = mac_.users.byName(userName);
    if (!mac_.users.hasRootRights() || !user || user->uid == 0) {
        return std::nullopt;
    }
    return platform::WriteGuard{mac_.paths.onHost(user->home), user->uid, user->gid};
}

Expected<Done>
RuntimeStateStore::update(std::string_view userName,
                          const std::function<void(plist::Dictionary&)>& change) const {
    const auto guard = guardFor(userName);
    const auto file = mac_.paths.onHost(runtimePlistPath(userName));
    auto lock = platform::FileLock::acquire(file.string() + ".lock", guard);
    if (!lock) {
        return lock.error();
    }
    auto state = read(userName);
    change(state);
    return platform::writeFileAtomically(file, plist::writeXml(plist::Value(std::move(state))),
                                         platform::AtomicWrite{true, guard});
}

Expected<Done> RuntimeStateStore::createPreferencesFolder(std::string_view userName) const {
    const auto folder = std::filesystem::path(runtimePlistPath(userName)).parent_path();
    return platform::createFolders(mac_.paths.onHost(folder.string()), guardFor(userName));
}

void RuntimeStateStore::writeUpdateStatus(std::string_view user, bool available,
                                          const std::string& version,
                                          std::int64_t daysRemaining) const {
    (void)update(user, [&](plist::Dictionary& state) {
        state.insert_or_assign(std::string(runtime_key::updateAvailable), available);
        state.insert_or_assign(std::string(runtime_key::updateVersion), version);
        state.insert_or_assign(std::string(runtime_key::daysRemaining), daysRemaining);
    });
    mac_.log.write("📊 Updated update status in plist | available: " +
                   std::string(available ? "true" : "false") + " | version: " + version +
                   " | daysRemaining: " + std::to_string(daysRemaining));
}

void RuntimeStateStore::writeLastRun(std::string_view user, std::string_view tag) const {
    const auto now =
        formatInternetDateTime(std::chrono::floor<std::chrono::milliseconds>(mac_.clock.now()));
    (void)update(user, [&](plist::Dictionary& state) {
        state.insert_or_assign(std::string(runtime_key::lastRun), now);
    });
    mac_.log.write("📅 " + std::string(tag) + "Updated lastRun in plist: " + now);
}

void RuntimeStateStore::writeCurrentMode(const std::string& mode, std::string_view user,
                                         std::string_view tag) const {
    (void)update(user, [&](plist::Dictionary& state) {
        state.insert_or_assign(std::string(runtime_key::currentMode), mode);
    });
    mac_.log.write("ℹ️  " + std::string(tag) + "currentMode set to '" + mode + "'");
}

bool RuntimeStateStore::isVersionSkipped(const std::string& target, std::string_view user) const {
    const auto skip = plist::valueOf<std::string>(read(user), runtime_key::skipmacOSVersion);
    if (!skip || skip->empty() || normalizeVersion(*skip) != normalizeVersion(target)) {
        return false;
    }
    mac_.log.write("⏭️  isVersionSkipped: '" + *skip + "' matches target '" + target + "'");
    return true;
}

std::optional<std::string> RuntimeStateStore::readSkipVersionForCurrentUser() const {
    auto skip = plist::valueOf<std::string>(read(processUserName()), runtime_key::skipmacOSVersion);
    if (!skip || skip->empty()) {
        return std::nullopt;
    }
    return skip;
}

std::string normalizeVersion(std::string_view version) {
    auto parts = splitDroppingEmpty(version, '.');
    while (parts.size() < 3) {
        parts.emplace_back("0");
    }
    std::string normalized;
    for (const auto part : parts) {
        normalized += normalized.empty() ? "" : ".";
        normalized += part;
    }
    return normalized;
}

} // namespace veltrane::settings
