#pragma once

#include "settings/Localization.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace veltrane::settings_window {

// A text of the "Settings" localisation table and its English default; without a key, an English
// text that is not looked up.
struct LocalizedText {
    std::string_view key;
    std::string_view english;
    friend bool operator==(const LocalizedText&, const LocalizedText&) = default;
};

inline std::string localized(const settings::Localization& texts, LocalizedText text) {
    if (text.key.empty()) {
        return std::string(text.english);
    }
    return texts.text("Settings", text.key, text.english);
}

// The localised format with its placeholders filled.
inline std::string localized(const settings::Localization& texts, LocalizedText format,
                             const std::vector<std::string>& arguments) {
    return settings::formatLocalized(localized(texts, format), arguments);
}

// The one button of the tools' alerts.
inline constexpr LocalizedText okButton{"settings.extras.alert.ok", "OK"};

} // namespace veltrane::settings_window
