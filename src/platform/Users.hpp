#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace veltrane::platform {

struct User {
    std::string name;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string home; // as the Mac sees it, for example "/Users/alice"
    friend bool operator==(const User&, const User&) = default;
};

// The Mac's user database and who is using the Mac. Every answer is read afresh, since users log
// in and out while the agent runs.
class Users {
public:
    virtual ~Users() = default;
    virtual std::optional<User> byName(std::string_view name) const = 0;
    virtual std::optional<User> byUid(uid_t uid) const = 0;
    // The database's entry for the process's real user id; none when the database lacks it.
    virtual std::optional<User> processUser() const = 0;
    // Root rights are the real user id 0.
    virtual bool hasRootRights() const = 0;
    // The user logged in at the console; none when nobody is, or the name is not in the database.
    virtual std::optional<User> consoleUser() const = 0;
};

// A user's home folder as the Mac's tools find it: the database's, or "/Users/<name>" for a name
// it does not know.
inline std::string homeFolderOf(const std::optional<User>& user, std::string_view name) {
    return user ? user->home : "/Users/" + std::string(name);
}
inline std::string homeFolderOf(const Users& users, std::string_view name) {
    return homeFolderOf(users.byName(name), name);
}

} // namespace veltrane::platform
