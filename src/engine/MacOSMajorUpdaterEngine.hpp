#pragma once

#include "engine/EnrollmentGracePeriod.hpp"
#include "engine/MajorEngineResult.hpp"
#include "platform/PlatformFwd.hpp"
#include "settings/AppSettings.hpp"
#include "support/UtcDateFormat.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::engine {

// One Major Mode check: whether the Mac still runs a major release below the chosen one, the
// full installer of the target in /Applications (downloaded when missing), the upgrade status,
// the reminders and, from the enforcement date on, Nudge configured for the upgrade. Made per run,
// with its own settings.
class MacOSMajorUpdaterEngine {
public:
    MacOSMajorUpdaterEngine(const platform::Platform& mac, settings::AppSettings settings,
                            std::function<void()> onStopSpinner = {});

    MajorEngineResult runOnce_Major();

    bool notifierExists() const;
    // The engines' gate in Major Mode's words.
    GraceDecision checkEnrollmentGracePeriod(std::string_view user, Moment now) const;

private:
    void unloadMajorNudgeLaunchAgent() const;

    struct Release {
        std::string name;
        std::optional<std::string> installerVersion; // none when the name came from the cache
    };
    [[nodiscard]] std::optional<Release> releaseName(std::string_view user,
                                                     std::int64_t target) const;
    // False when the installer is still missing afterwards.
    [[nodiscard]] bool ensureInstaller(Release& release, std::string_view user,
                                       std::int64_t target) const;
    MajorEngineResult remindOrEnforce(const std::string& user, uid_t uid, std::int64_t target,
                                      const std::string& releaseName, std::int64_t count,
                                      const std::string& nudgeDate);
    void handOverToNudge(const std::string& user, uid_t uid, std::int64_t target,
                         const std::string& releaseName, const std::string& nudgeDate) const;

    const platform::Platform& mac_;
    settings::AppSettings settings_;
    std::function<void()> onStopSpinner_;
};

// The ISO 8601 text, in UTC, of the start of the moment's day in the Mac's time zone; Nudge takes
// it as the required installation date. An Error when ICU cannot be used.
Expected<std::string> nudgeDateText(Moment enforcement, std::string_view timeZone);

} // namespace veltrane::engine
