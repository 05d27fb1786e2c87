#pragma once

#include "platform/PlatformFwd.hpp"
#include "settings_window/model/LocalizedText.hpp"
#include "settings_window/model/SettingsIdentifiers.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrane::settings_window {

// The open panel of a path or image picker row.
struct OpenPanelRequest {
    LocalizedText message;
    // An application bundle, which this machine's panels show as a folder.
    bool choosesApplication = false;
    // The file name extensions allowed, in lower case; empty allows any file.
    std::vector<std::string_view> extensions;
};

inline constexpr LocalizedText openPanelPrompt{"settings.pathPicker.panel.select", "Select"};

OpenPanelRequest openPanelFor(const SettingsRow& picker);

// A warning the picker shows instead of taking the choice; the body's "%@" is the argument.
struct PickerWarning {
    LocalizedText title;
    LocalizedText body;
    std::string argument;
    friend bool operator==(const PickerWarning&, const PickerWarning&) = default;
};

// What becomes of a path chosen in the panel (a Mac path): the text the field receives (for the
// notifier, the executable inside the bundle), a warning, or nothing for a file of a type the
// panel does not allow.
using PickOutcome = std::variant<std::monostate, std::string, PickerWarning>;
PickOutcome pickPath(const platform::Platform& mac, const SettingsRow& picker,
                     std::string_view chosen);

} // namespace veltrane::settings_window
