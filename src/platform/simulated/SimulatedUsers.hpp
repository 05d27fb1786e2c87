/*
 * Answers user queries for a simulated machine: the process user is whatever byUid returns for the
 * real uid fixed at construction, and root rights mean only that this uid is 0. It keeps a
 * reference to paths_, so the MacPaths object must outlive it.
 */
#pragma once

#include "platform/MacPaths.hpp"
#include "platform/Users.hpp"

#include <vector>

namespace veltrane::platform::simulated {

// Users from R/etc/passwd; the console user from the machine plist's "ConsoleUser".
class SimulatedUsers final : public Users {
public:
    SimulatedUsers(const MacPaths& paths, uid_t realUid) : paths_(paths), realUid_(realUid) {}

    std::optional<User> byName(std::string_view name) const override;
    std::optional<User> byUid(uid_t uid) const override;
    std::optional<User> processUser() const override { return byUid(realUid_); }
    // Only the real uid is consulted, so an entry with uid 0 in the simulated database grants
    // nothing.
    bool hasRootRights() const override { return realUid_ == 0; }
    std::optional<User> consoleUser() const override;

private:
    std::vector<User> database() const;

    const MacPaths& paths_;
    uid_t realUid_;
};

} // namespace veltrane::platform::simulated
