#pragma once

#include "platform/Files.hpp"
#include "platform/PlatformFwd.hpp"
#include "platform/Users.hpp"
#include "plist/Value.hpp"
#include "settings/RuntimeKeys.hpp"
#include "support/Expected.hpp"
#include "support/LogTag.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::settings {

// The status a check records.
struct UpdateStatus {
    bool available = false;
    std::string version;
    std::int64_t daysRemaining = 0;
};

// How an engine logs the status it recorded: with its tag, these words, and, when it names the
// release, the release's name ("n/a" when none was given).
struct UpdateStatusLine {
    LogTag tag;
    std::string_view updated;
    bool namesRelease = false;
};
inline constexpr UpdateStatusLine minorStatusLine{minorTag, "Updated update status in plist"};
inline constexpr UpdateStatusLine majorStatusLine{majorTag, "Updated update status", true};

// The largest runtime state read; a larger file is treated as one that does not decode.
inline constexpr std::size_t maxRuntimeStateBytes = 1 << 20;

// The per-user runtime state property list. It is owned by no object: every writer reads the
// whole dictionary, changes its own keys and writes it back. Writers are serialised by a lock file
// beside the plist, so that no writer's keys are lost to another's, and every write replaces the
// file atomically, so that a crash leaves the old or the new file.
class RuntimeStateStore {
public:
    explicit RuntimeStateStore(const platform::Platform& mac) : mac_(mac) {}

    // Whose file: the user database's home folder for the name, or "/Users/<name>" when the
    // database does not know it. Mac paths.
    std::string runtimePlistPath(std::string_view userName) const;
    std::string runtimePlistPathForCurrentUser() const;

    // The user's whole state: none when there is no file, or one that is not a property-list
    // dictionary; an Error when the file is there but may not or cannot be read.
    Expected<std::optional<plist::Dictionary>> load(std::string_view userName) const;
    // None when the file is missing, unreadable or not a dictionary.
    [[nodiscard]] std::optional<plist::Dictionary> readIfPresent(std::string_view userName) const;
    // The same, empty in those cases.
    plist::Dictionary read(std::string_view userName) const;

    // The access rule: under the lock, read the user's whole state, let change set or remove its
    // own keys, write it all back. The folder is not created when it is missing. A file that is
    // there but does not decode is moved aside (the move is logged) and the state starts empty;
    // one that cannot be read fails the update and stays as it is.
    Expected<Done> update(std::string_view userName,
                          const std::function<void(plist::Dictionary&)>& change) const;

    // The same two for a user the caller has already looked up in the database.
    Expected<std::optional<plist::Dictionary>> load(const platform::User& user) const;
    Expected<Done> update(const platform::User& user,
                          const std::function<void(plist::Dictionary&)>& change) const;

    // The same for a writer whose outcome is logged: `written` (when not empty) once the keys are
    // in the file, or "❌ Failed to write <keys> to <path>: <cause>" (with the tag after the
    // marker). Whether they were written.
    [[nodiscard]] bool record(std::string_view userName, const std::vector<std::string_view>& keys,
                              const std::function<void(plist::Dictionary&)>& change,
                              std::string_view written, LogTag tag = minorTag) const;

    // Creates the Preferences folder of the user's home and the folders above it.
    Expected<Done> createPreferencesFolder(std::string_view userName) const;

    // The shared writers and readers; the writers log as record does, with the engine's tag.
    // The status, and the release's name when one is given, in one rewrite of the state.
    void writeUpdateStatus(std::string_view user, const UpdateStatus& status,
                           const UpdateStatusLine& line = minorStatusLine,
                           const std::optional<std::string>& majorReleaseName = {}) const;
    void writeLastRun(std::string_view user, LogTag tag = minorTag) const;
    void writeCurrentMode(const std::string& mode, std::string_view user,
                          LogTag tag = minorTag) const;
    bool isVersionSkipped(const std::string& target, std::string_view user) const;
    [[nodiscard]] std::optional<std::string> readSkipVersionForCurrentUser() const;

private:
    // The file and the guard of its writes, from one look-up of the user.
    struct UserFile {
        platform::FilePath file;
        std::optional<platform::WriteGuard> guard;
    };
    UserFile fileOf(std::string_view userName) const;
    UserFile fileOf(const std::optional<platform::User>& user, std::string_view userName) const;
    Expected<std::optional<plist::Dictionary>> load(const UserFile& file) const;
    Expected<Done> update(const UserFile& file,
                          const std::function<void(plist::Dictionary&)>& change) const;
    std::string processUserName() const;
    // The state of a file that may be moved aside; none when it is to start empty.
    Expected<std::optional<plist::Dictionary>> loadForUpdate(const platform::Folder& folder,
                                                             const std::string& name) const;

    const platform::Platform& mac_;
};

// Splits at the dots, drops empty parts and pads with "0" parts to three: "14..1" is "14.1.0".
// Parts stay text: nothing is trimmed and leading zeros stay.
std::string normalizeVersion(std::string_view version);

} // namespace veltrane::settings
