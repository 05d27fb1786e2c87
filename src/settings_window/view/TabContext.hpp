#pragma once

#include "platform/PlatformFwd.hpp"
#include "settings_window/model/SettingsWindowModel.hpp"
#include "settings_window/view/SettingsTexts.hpp"

class QWidget;

namespace veltrane::settings_window {

// What a settings tab is built from: the window's model, whose registry holds the tab's freshly
// built controls, the Mac, the texts and the window that dialogs belong to. It lives as long as
// the window, so that the tabs' actions may hold it.
struct TabContext {
    const SettingsWindowModel& model;
    const platform::Platform& mac;
    const SettingsTexts& text;
    QWidget* window;

    bool editable() const { return model.isEditable(); }
    template <class Model> std::shared_ptr<Model> control(std::string_view identifier) const {
        return model.registry().find<Model>(identifier);
    }
};

} // namespace veltrane::settings_window
