#pragma once

#include "settings/Localization.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace veltrane::tools {

// A text of the localisation table "Settings": its key and its English default.
struct LocalizedText {
    std::string_view key;
    std::string_view english;
};

inline std::string localized(const settings::Localization& texts, LocalizedText text) {
    return texts.text("Settings", text.key, text.english);
}

// The localised format with its placeholders filled.
inline std::string localized(const settings::Localization& texts, LocalizedText format,
                             const std::vector<std::string>& arguments) {
    return settings::formatLocalized(localized(texts, format), arguments);
}

inline constexpr LocalizedText okButton{"settings.extras.alert.ok", "OK"};

} // namespace veltrane::tools
