/*
 * Resolves the file locations the program uses. A custom branding location wins when it is set,
 * non-empty and present; otherwise the bundle's own resource is used, found once under a
 * once-flag. Each choice is logged. Home-based paths join the process user's home with fixed
 * suffixes, and parseDailyRunTime turns the Main_Settings run time text into an hour and a minute.
 */
#include "settings/ResourcePaths.hpp"

#include "platform/Platform.hpp"
#include "settings/BrandingSettings.hpp"
#include "settings/MainSettings.hpp"
#include "support/Split.hpp"
#include "support/WholeNumber.hpp"

#include <system_error>

namespace veltrane::settings {

const ResourcePaths::BundleDefaults& ResourcePaths::defaults() const {
    // The bundle is searched once per object, and later calls from any thread see the same stored
    // paths.
    std::call_once(looked_, [this] {
        const auto resources = mac_.paths.bundleResources();
        const auto inBundle = [&](const std::string& resource, const std::string& below) {
            const auto path = resources + "/" + resource;
            // The suffix is added only when the bundle entry exists, so an app's executable path
            // is empty when the app is missing.
            return mac_.paths.exists(path) ? path + below : std::string();
        };
        defaults_.notifier = inBundle("Veltrane Notifier.app", "/Contents/MacOS/Veltrane Notifier");
        defaults_.nudge = inBundle("Nudge.app", "/Contents/MacOS/Nudge");
        defaults_.logo = inBundle("Logo.png", "");
    });
    return defaults_;
}

std::optional<std::string> ResourcePaths::customLocation(const std::optional<std::string>& location,
                                                         const std::string& usingLine) const {
    // An absent, empty or nonexistent location falls through to the caller's bundle default
    // without logging.
    if (!location || location->empty() || !mac_.paths.exists(*location)) {
        return std::nullopt;
    }
    mac_.log.write(usingLine + *location);
    return *location;
}

std::string
ResourcePaths::resolveNotifierPath(const std::vector<BrandingSettings>& branding) const {
    // Only the first branding element is read, so the array must not be empty.
    if (auto custom = customLocation(branding.front().customNotiferLocation,
                                     "✅ Using custom Notifier location: ")) {
        return *custom;
    }
    if (defaults().notifier.empty()) {
        mac_.log.write(
            "⚠️ Veltrane Notifier.app not found in bundle, falling back to global constant");
    }
    return defaults().notifier;
}

std::string
ResourcePaths::resolveNotificationIconPath(const std::vector<BrandingSettings>& branding) const {
    if (auto custom = customLocation(branding.front().customNotificationIconLocation,
                                     "✅ Using custom Notification Icon: ")) {
        return *custom;
    }
    mac_.log.write("ℹ️ No notification icon found, proceeding without one");
    // The icon has no bundle default, so without a usable custom location the path is empty.
    return "";
}

std::string ResourcePaths::resolveLogoPath(const std::vector<BrandingSettings>& branding) const {
    if (auto custom =
            customLocation(branding.front().customLogoLocation, "✅ Using custom Logo location: ")) {
        return *custom;
    }
    if (defaults().logo.empty()) {
        mac_.log.write("⚠️ Logo.png not found in bundle, falling back to global constant");
    }
    return defaults().logo;
}

std::string ResourcePaths::resolveNudgeExecutablePath() const {
    return defaults().nudge;
}

std::string ResourcePaths::homeFolder() const {
    const auto user = mac_.users.processUser();
    // With no process user the home is empty, and the home-based paths become their bare suffixes.
    return user ? user->home : std::string();
}

std::string ResourcePaths::nudgeLaunchAgentPlistPath() const {
    return homeFolder() + std::string(nudgeLaunchAgentInHome);
}

std::string ResourcePaths::nudgeJSONPath() const {
    return homeFolder() + std::string(nudgeConfigurationInHome);
}

std::optional<DailyRunTime> parseDailyRunTime(const std::vector<MainSettings>& main) {
    const auto& text = main.front().dailyRunTime;
    if (!text) {
        return std::nullopt;
    }
    std::vector<std::int64_t> parts;
    // Any piece that is not a whole number makes the whole time none.
    for (const auto part : splitDroppingEmpty(*text, ':')) {
        const auto number = parseWholeNumber(part);
        if (!number) {
            return std::nullopt;
        }
        parts.push_back(*number);
    }
    // Only an hour and a minute within a day pass: "9:30" gives 9 and 30, while "24:00" or
    // "9:30:00" give none.
    if (parts.size() != 2 || parts[0] < 0 || parts[0] > 23 || parts[1] < 0 || parts[1] > 59) {
        return std::nullopt;
    }
    return DailyRunTime{static_cast<int>(parts[0]), static_cast<int>(parts[1])};
}

} // namespace veltrane::settings
