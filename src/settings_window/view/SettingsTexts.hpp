#pragma once

#include "platform/PlatformFwd.hpp"
#include "settings/Localization.hpp"
#include "settings_window/model/LocalizedText.hpp"

#include <QString>

namespace veltrane::settings_window {

// The window's texts from the "Settings" localisation table, in the user's language.
class SettingsTexts {
public:
    explicit SettingsTexts(const platform::Platform& mac) : localization_(mac) {}

    QString operator()(LocalizedText text) const {
        return QString::fromStdString(localized(localization_, text));
    }
    // The localised format with its placeholders filled.
    QString operator()(LocalizedText format, const std::vector<std::string>& arguments) const {
        return QString::fromStdString(localized(localization_, format, arguments));
    }

private:
    settings::Localization localization_;
};

} // namespace veltrane::settings_window
