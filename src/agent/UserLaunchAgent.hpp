#pragma once

#include "platform/Platform.hpp"

#include <mutex>
#include <optional>
#include <string>

namespace veltrane::agent {

// True when the system-level LaunchAgent is there, which switches per-user management off; each
// call that finds it logs so.
bool systemLaunchAgentExists(const platform::Platform& mac);

// The LaunchAgent in the home folder of the user the process runs as, in that user's GUI domain.
// Every step's outcome is logged; a failure ends the operation. Used by one thread at a time.
class UserLaunchAgent {
public:
    explicit UserLaunchAgent(const platform::Platform& mac) : mac_(mac) {}

    // Writes the LaunchAgent (0644, since launchd refuses one that others may write) and
    // bootstraps it; an existing file is left as it is and not bootstrapped again, so a file
    // whose bootstrap failed is removed.
    void installUserLaunchAgent() const;
    // Deletes the file and boots the label out; without a file nothing runs.
    void removeUserLaunchAgent() const;
    // Whether the file is there, which an installation that failed on the way leaves it not.
    bool isInstalled() const;

private:
    struct Target {
        std::string user;
        std::string path;   // a Mac path
        std::string domain; // "gui/<uid>"
    };
    // Fixed on first use; none when the user database does not know the process's user, so that
    // no home folder and no domain can be named.
    const std::optional<Target>& target() const;
    // Deletes the file at the Mac path; a failure is logged.
    [[nodiscard]] bool removeFile(const std::string& path) const;

    platform::Platform mac_;
    mutable std::once_flag looked_;
    mutable std::optional<Target> target_;
};

} // namespace veltrane::agent
