#pragma once

#include "platform/Platform.hpp"
#include "settings/Localization.hpp"
#include "settings_window/model/LocalizedText.hpp"

#include <QString>

namespace veltrane::settings_window {

// The window's texts from the "Settings" localisation table, in the user's language.
class SettingsTexts {
public:
    explicit SettingsTexts(const platform::Platform& mac) : localization_(mac) {}

    QString operator()(LocalizedText text) const {
        return QString::fromStdString(localization_.text("Settings", text.key, text.english));
    }

private:
    settings::Localization localization_;
};

} // namespace veltrane::settings_window
