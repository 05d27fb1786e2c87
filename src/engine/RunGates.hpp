#pragma once

#include "platform/PlatformFwd.hpp"
#include "settings/SettingsTree.hpp"

#include <optional>
#include <string>
#include <string_view>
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

// The notifier application that the branding settings point to, or the bundle's own, exists;
// otherwise the line, followed by the path, is logged.
bool notifierExists(const platform::Platform& mac,
                    const std::vector<settings::BrandingSettings>& branding,
                    std::string_view notFoundLine = "Notifier not found at ");

// seedutil says the system is a seed ("YES" anywhere in its report).
bool isBetaOS(const platform::Platform& mac);

// What each engine logs while it looks for its run user.
struct RunUserWording {
    std::string_view loginEnvironment;
    std::string_view unknownUser; // followed by the name when namesUnknownUser
    bool namesUnknownUser = false;
    std::string_view found; // followed by the name, " UID: " and the user id
};
inline constexpr RunUserWording minorRunUserWording{"Login environment detected", "getpwnam failed",
                                                    false, "✅ User: "};
inline constexpr RunUserWording majorRunUserWording{
    "ℹ️  [Major] Login environment detected – no user logged in",
    "❌ [Major] getpwnam failed for ", true, "✅ [Major] Console user: "};

// None for the login window's and the setup assistant's accounts and for a name the user
// database does not know.
[[nodiscard]] std::optional<RunUser>
resolveRunUser(const platform::Platform& mac, const RunUserWording& wording = minorRunUserWording);

} // namespace veltrane::engine
