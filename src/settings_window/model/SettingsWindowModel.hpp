#pragma once

#include "platform/PlatformFwd.hpp"
#include "settings/SettingsLoader.hpp"
#include "settings_window/model/ControlRegistry.hpp"
#include "settings_window/model/ToolTabContext.hpp"

#include <optional>

namespace veltrane::settings_window {

// The Settings window without its widgets: the settings it was presented with, whether they may
// be edited, and a control for every settings value. The controls of all four tabs exist from
// the start, so a tab never visited is saved with its loaded values.
class SettingsWindowModel {
public:
    SettingsWindowModel(const platform::Platform& mac, ControlRegistry::MissingControl missing)
        : mac_(mac), registry_(std::move(missing)) {}

    // Replaces what an earlier call stored; Managed Mode (a file deployed by MDM or a package)
    // makes the settings read-only.
    void present(settings::LoadedSettings loaded);
    // The tab's controls built afresh from the loaded settings: its edits are gone.
    void rebuildTab(SettingsTab tab);

    const std::optional<settings::LoadedSettings>& loaded() const { return loaded_; }
    bool isEditable() const { return editable_; }
    const ControlRegistry& registry() const { return registry_; }

    // The settings as the controls hold them now; none before the first presentation.
    std::optional<settings::AppSettings> collect() const;
    // What the window was presented with, as the tools see it.
    PresentedSettings presented() const;

private:
    ControlDefaults defaults() const;

    platform::Platform mac_;
    std::optional<settings::LoadedSettings> loaded_;
    bool editable_ = true;
    ControlRegistry registry_;
};

} // namespace veltrane::settings_window
