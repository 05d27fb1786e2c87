#pragma once

#include <string_view>

namespace veltrane::settings_window {

// A text of the "Settings" localisation table and its English default.
struct LocalizedText {
    std::string_view key;
    std::string_view english;
    friend bool operator==(const LocalizedText&, const LocalizedText&) = default;
};

} // namespace veltrane::settings_window
