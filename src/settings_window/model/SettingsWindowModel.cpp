/*
 * Keeps the loaded settings and a registry of controls built from them: present stores the
 * settings and whether they may be edited, then builds all four tabs, and collect reads the
 * controls back over the loaded settings.
 */
#include "settings_window/model/SettingsWindowModel.hpp"

#include "settings_window/model/CollectSettings.hpp"
#include "settings_window/model/PresentedSettings.hpp"

namespace veltrane::settings_window {

void SettingsWindowModel::present(settings::LoadedSettings loaded) {
    editable_ = !settings::isManaged(loaded.sourcePath);
    loaded_ = std::move(loaded);
    // Cleared first so no control of an earlier presentation survives.
    registry_.clear();
    for (const auto tab :
         {SettingsTab::Main, SettingsTab::Nudge, SettingsTab::Branding, SettingsTab::Major}) {
        rebuildTab(tab);
    }
}

void SettingsWindowModel::rebuildTab(SettingsTab tab) {
    // Before any presentation there is nothing to build from.
    if (loaded_) {
        registerTabControls(registry_, tab, loaded_->settings, defaults());
    }
}

std::optional<settings::AppSettings> SettingsWindowModel::collect() const {
    if (!loaded_) {
        return std::nullopt;
    }
    return collectSettings(loaded_->settings, registry_);
}

PresentedSettings SettingsWindowModel::presented() const {
    if (!loaded_) {
        return {std::nullopt, std::nullopt, editable_};
    }
    return {loaded_->settings, loaded_->sourcePath, editable_};
}

ControlDefaults SettingsWindowModel::defaults() const {
    // The clock's time, cut to milliseconds, and the machine's time zone.
    return {std::chrono::time_point_cast<std::chrono::milliseconds>(mac_.clock.now()),
            mac_.machine.timeZone()};
}

} // namespace veltrane::settings_window
