/*
 * Reads and writes each user's runtime state plist, which lies under Library/Preferences in the
 * user's home folder. Every read goes through stateFileOf, which turns a missing file into no
 * state, a file too large or not a dictionary into an undecodable one, and any other read failure
 * into an Error. Every write goes through update: it opens the folder once with the user's write
 * guard, takes a lock file beside the plist, clears stale temporaries, loads the state (moving an
 * undecodable file aside), applies the caller's change and writes the whole dictionary back
 * atomically. record wraps update with logging, and the write helpers build its key list, change
 * and log line.
 */
#include "settings/RuntimeState.hpp"

#include "platform/Files.hpp"
#include "platform/WriteGuards.hpp"
#include "plist/Codec.hpp"
#include "support/InternetDateTime.hpp"
#include "support/Split.hpp"

#include <cerrno>
#include <vector>

namespace veltrane::settings {
namespace {

constexpr std::string_view runtimePlistInHome =
    "/Library/Preferences/com.dorvik.veltrane-runtime.plist";

// What a runtime plist holds. A file that is there but too large or no property-list dictionary
// gives no state, as a missing one does; any other failure (a file the guard refuses, one without
// read permission) is an Error.
struct StateFile {
    // True only for a file that is there but gives no dictionary; state is then absent, as it is
    // for a missing file.
    bool undecodable = false;
    std::optional<plist::Dictionary> state;
};

// The order of the checks matters: ENOENT is tested first and gives an empty StateFile, and every
// error except EFBIG is passed on. An over-large file therefore reaches the parse step and is
// classed with the bytes that do not decode.
Expected<StateFile> stateFileOf(const Expected<std::string>& data) {
    if (!data && data.error().code == ENOENT) {
        return StateFile{};
    }
    if (!data && data.error().code != EFBIG) {
        return data.error();
    }
    // For EFBIG nothing is parsed: the read error becomes a failed parse, so the file counts as
    // undecodable.
    auto state = data ? plist::parseDictionary(*data) : Expected<plist::Dictionary>(data.error());
    if (!state) {
        return StateFile{true, std::nullopt};
    }
    return StateFile{false, std::move(*state)};
}

// "20260702T081500Z": a moment in a file name.
std::string compactUtcText(std::chrono::system_clock::time_point now) {
    // Dropping the dashes and colons from the date-time text gives a name that fits in a file
    // name.
    auto text = formatInternetDateTime(std::chrono::floor<std::chrono::milliseconds>(now));
    std::erase_if(text, [](char c) { return c == '-' || c == ':'; });
    return text;
}

} // namespace

std::string RuntimeStateStore::runtimePlistPath(std::string_view userName) const {
    return platform::homeFolderOf(mac_.users, userName) + std::string(runtimePlistInHome);
}

// The user is looked up once, and the name goes along so that homeFolderOf can fall back on it
// when the database has no entry.
RuntimeStateStore::UserFile RuntimeStateStore::fileOf(std::string_view userName) const {
    return fileOf(mac_.users.byName(userName), userName);
}

RuntimeStateStore::UserFile RuntimeStateStore::fileOf(const std::optional<platform::User>& user,
                                                      std::string_view userName) const {
    // The path and the write guard come from the same look-up result, so they always describe the
    // same user.
    return {
        mac_.paths.file(platform::homeFolderOf(user, userName) + std::string(runtimePlistInHome)),
        platform::writeGuardFor(mac_, user)};
}

std::string RuntimeStateStore::processUserName() const {
    const auto user = mac_.users.processUser();
    return user ? user->name : std::string();
}

std::string RuntimeStateStore::runtimePlistPathForCurrentUser() const {
    return runtimePlistPath(processUserName());
}

Expected<std::optional<plist::Dictionary>>
RuntimeStateStore::load(std::string_view userName) const {
    return load(fileOf(userName));
}

Expected<std::optional<plist::Dictionary>>
RuntimeStateStore::load(const platform::User& user) const {
    return load(fileOf(user, user.name));
}

// Here the undecodable flag is not used: a file that does not decode yields no state, just as a
// missing file does.
Expected<std::optional<plist::Dictionary>> RuntimeStateStore::load(const UserFile& userFile) const {
    const auto& [file, guard] = userFile;
    auto found = stateFileOf(platform::readFile(file, {guard, maxRuntimeStateBytes}));
    if (!found) {
        return found.error();
    }
    return std::move(found->state);
}

// Any Error from load also becomes none, so a caller cannot tell a file it may not read from one
// that is missing.
std::optional<plist::Dictionary> RuntimeStateStore::readIfPresent(std::string_view userName) const {
    auto state = load(userName);
    return state ? std::move(*state) : std::nullopt;
}

plist::Dictionary RuntimeStateStore::read(std::string_view userName) const {
    return readIfPresent(userName).value_or(plist::Dictionary{});
}

// The read goes through the folder that is already open, so it happens inside the locked folder
// and not through a fresh path walk.
Expected<std::optional<plist::Dictionary>>
RuntimeStateStore::loadForUpdate(const platform::Folder& folder, const std::string& name) const {
    auto found = stateFileOf(folder.read(name, maxRuntimeStateBytes));
    if (!found) {
        return found.error();
    }
    if (!found->undecodable) {
        return std::move(found->state);
    }
    // The old bytes stay for the administrator; the state starts anew beside them.
    auto aside = folder.moveAside(name, name + ".unreadable-" + compactUtcText(mac_.clock.now()));
    if (!aside) {
        return aside.error();
    }
    mac_.log.write("⚠️  Moved the unreadable runtime plist " + folder.file(name).shown +
                   " aside to " + aside->shown + "; the state starts empty");
    // An empty optional tells update to start from an empty dictionary.
    return std::optional<plist::Dictionary>();
}

Expected<Done>
RuntimeStateStore::update(std::string_view userName,
                          const std::function<void(plist::Dictionary&)>& change) const {
    return update(fileOf(userName), change);
}

Expected<Done>
RuntimeStateStore::update(const platform::User& user,
                          const std::function<void(plist::Dictionary&)>& change) const {
    return update(fileOf(user, user.name), change);
}

// The folder is opened once: the lock, the clean-up, the read and the write are all done in the
// folder the guard's walk reached.
Expected<Done>
RuntimeStateStore::update(const UserFile& userFile,
                          const std::function<void(plist::Dictionary&)>& change) const {
    const auto& [file, guard] = userFile;
    // If the folder is missing, the update fails here; createPreferencesFolder is the call that
    // makes it.
    const auto folder = platform::Folder::open(file.parent(), guard);
    if (!folder) {
        return folder.error();
    }
    const auto name = file.onHost.filename().string();
    // The lock is taken before the clean-up and the read, so the whole read, change and write
    // cycle runs under it and no concurrent writer's keys are lost.
    auto lock = folder->lock(name + ".lock");
    if (!lock) {
        return lock.error();
    }
    folder->removeStaleTemporaries(name);
    auto loaded = loadForUpdate(*folder, name);
    if (!loaded) {
        return loaded.error();
    }
    // With no state, change receives an empty dictionary, and the file is then created from only
    // its keys.
    auto state = std::move(*loaded).value_or(plist::Dictionary{});
    change(state);
    // The whole dictionary is written back, including keys that change did not touch.
    return folder->writeAtomically(name, plist::writeXml(plist::Value(std::move(state))));
}

// It returns true and logs `written` only when update succeeds. On failure it logs the key names
// and the error's cause, or its message when the cause is empty.
bool RuntimeStateStore::record(std::string_view userName, const std::vector<std::string_view>& keys,
                               const std::function<void(plist::Dictionary&)>& change,
                               std::string_view written, LogTag tag) const {
    const auto outcome = update(userName, change);
    if (outcome) {
        if (!written.empty()) {
            mac_.log.write(written);
        }
        return true;
    }
    std::string names;
    // The comma goes only between names: for {updateAvailable, updateVersion} this gives
    // "updateAvailable, updateVersion".
    for (const auto key : keys) {
        names += (names.empty() ? "" : ", ") + std::string(key);
    }
    const auto& error = outcome.error();
    mac_.log.write(tag.line("❌ ", "Failed to write " + names + " to " + runtimePlistPath(userName) +
                                      ": " + (error.cause.empty() ? error.message : error.cause)));
    return false;
}

Expected<Done> RuntimeStateStore::createPreferencesFolder(std::string_view userName) const {
    // The parent of the plist path, that is, the home folder followed by /Library/Preferences.
    const auto folder = std::filesystem::path(runtimePlistPath(userName)).parent_path().string();
    return platform::createFolders(mac_.paths.file(folder),
                                   platform::writeGuardFor(mac_, userName));
}

void RuntimeStateStore::writeUpdateStatus(
    std::string_view user, const UpdateStatus& status, const UpdateStatusLine& line,
    const std::optional<std::string>& majorReleaseName) const {
    // The key list matches what change sets, so a failure line names exactly the keys the run
    // meant to write.
    std::vector<std::string_view> keys{runtimeKey.updateAvailable.name,
                                       runtimeKey.updateVersion.name,
                                       runtimeKey.daysRemaining.name};
    if (majorReleaseName) {
        keys.push_back(runtimeKey.majorReleaseName.name);
    }
    const auto change = [&](plist::Dictionary& state) {
        set(state, runtimeKey.updateAvailable, status.available);
        set(state, runtimeKey.updateVersion, status.version);
        set(state, runtimeKey.daysRemaining, status.daysRemaining);
        if (majorReleaseName) {
            set(state, runtimeKey.majorReleaseName, *majorReleaseName);
        }
    };
    auto written = std::string(line.updated) +
                   " | available: " + (status.available ? "true" : "false") +
                   " | version: " + status.version +
                   " | daysRemaining: " + std::to_string(status.daysRemaining);
    // Logging the name follows the line and not the argument: majorStatusLine with no name logs
    // "majorReleaseName: n/a", while nothing is written for that key.
    if (line.namesRelease) {
        written += " | majorReleaseName: " + majorReleaseName.value_or("n/a");
    }
    // A failure is logged; nothing of the run depends on it.
    ignoreResult(record(user, keys, change, line.tag.line("📊 ", written), line.tag));
}

void RuntimeStateStore::writeLastRun(std::string_view user, LogTag tag) const {
    // The moment is formatted once, so the plist and the log line carry the same text.
    const auto now =
        formatInternetDateTime(std::chrono::floor<std::chrono::milliseconds>(mac_.clock.now()));
    // A failure is logged; nothing of the run depends on it.
    ignoreResult(record(
        user, {runtimeKey.lastRun.name},
        [&](plist::Dictionary& state) { set(state, runtimeKey.lastRun, now); },
        tag.line("📅 ", "Updated lastRun in plist: " + now), tag));
}

void RuntimeStateStore::writeCurrentMode(const std::string& mode, std::string_view user,
                                         LogTag tag) const {
    // A failure is logged; nothing of the run depends on it.
    ignoreResult(record(
        user, {runtimeKey.currentMode.name},
        [&](plist::Dictionary& state) { set(state, runtimeKey.currentMode, mode); },
        tag.line("ℹ️  ", "currentMode set to '" + mode + "'"), tag));
}

// The state is read with read, so a file that is missing or unreadable simply means no skip. The
// versions are compared after normalizeVersion: a stored "14.1" matches a target of "14.1.0", but
// "14.01" does not match "14.1", because the parts stay text. Only a match is logged.
bool RuntimeStateStore::isVersionSkipped(const std::string& target, std::string_view user) const {
    const auto skip = get(read(user), runtimeKey.skipmacOSVersion);
    if (!skip || skip->empty() || normalizeVersion(*skip) != normalizeVersion(target)) {
        return false;
    }
    mac_.log.write("⏭️  isVersionSkipped: '" + *skip + "' matches target '" + target + "'");
    return true;
}

std::optional<std::string> RuntimeStateStore::readSkipVersionForCurrentUser() const {
    auto skip = get(read(processUserName()), runtimeKey.skipmacOSVersion);
    // A stored empty string counts as no skip.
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
