#pragma once

#include "platform/Platform.hpp"
#include "settings/AppSettings.hpp"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veltrane::engine {

// Whom a run acts for: the user the process runs as (root under sudo).
struct RunUser {
    std::string name;
    uid_t uid = 0;
    friend bool operator==(const RunUser&, const RunUser&) = default;
};

// The gates at the start of a minor-update run. Each logs why it fails; none writes state.

// The notifier application that the branding settings point to, or the bundle's own, exists.
bool notifierExists(const platform::Platform& mac,
                    const std::vector<settings::BrandingSettings>& branding);

// seedutil says the system is a seed ("YES" anywhere in its report).
bool isBetaOS(const platform::Platform& mac);

// None for the login window's and the setup assistant's accounts and for a name the user
// database does not know.
std::optional<RunUser> resolveRunUser(const platform::Platform& mac);

} // namespace veltrane::engine
