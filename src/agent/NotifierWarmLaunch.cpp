#include "agent/NotifierWarmLaunch.hpp"

#include "engine/NotifierDialogs.hpp"
#include "platform/Platform.hpp"
#include "settings/ResourcePaths.hpp"
#include "settings/SettingsLoader.hpp"

#include <filesystem>

namespace veltrane::agent {

void warmLaunchNotifier(const platform::Platform& mac,
                        const std::optional<settings::LoadedSettings>& loadedSettings) {
    const auto settings = loadedSettings ? loadedSettings : settings::AppSettingsLoader(mac).load();
    if (!settings) {
        mac.log.write("⚠️ warmLaunchNotifier: no settings available — skipping");
        return;
    }
    const auto path =
        settings::ResourcePaths(mac).resolveNotifierPath(settings->settings.Branding_Settings);
    // The executable lies at <app>/Contents/MacOS/<name>.
    const auto app = std::filesystem::path(path).parent_path().parent_path().parent_path().string();
    if (!app.ends_with(".app") || !mac.paths.exists(app)) {
        mac.log.write("⚠️ warmLaunchNotifier: could not resolve .app bundle from " + path +
                      " — skipping");
        return;
    }
    const auto opened = engine::startOpen(mac, app);
    if (!opened) {
        mac.log.write("⚠️ warmLaunchNotifier: open failed — " + opened.error().message);
        return;
    }
    mac.log.write("✅ warmLaunchNotifier: opened " + app);
}

} // namespace veltrane::agent
