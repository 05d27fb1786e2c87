#pragma once

#include "settings/AppSettings.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace veltrane::settings_window {

// The four tabs that edit settings, in the order of the sidebar.
enum class SettingsTab { Main, Nudge, Branding, Major };

// How a settings value is edited, and so how it is shown and read back.
enum class ControlKind {
    Checkbox,
    Stepper,
    TextField,
    TimePicker,
    DatePicker,
    TextView,
    PathPicker,  // a file chosen in an open panel: the notifier, the logo, the notification icon
    ImagePicker, // a PNG, JPEG or TIFF image chosen in an open panel
    BundleList,
};

// The field of the settings tree that a control edits.
using FieldRef = std::variant<bool*, std::optional<bool>*, std::int64_t*, std::string*,
                              std::optional<std::string>*, std::optional<plist::Date>*>;

struct StepperRange {
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
};

// One settings value the window edits. The identifier names the control everywhere: in the
// registry, as the widget's object and accessible name, and in the tests.
struct SettingsIdentifier {
    std::string_view identifier;
    std::string_view
        keyPath; // where the value lies in the property list: "Main_Settings.companyName"
    ControlKind kind;
    SettingsTab tab;
    FieldRef (*field)(settings::AppSettings&); // the field of element 0 of its array
    StepperRange range = {};
};

// All 48: the Main, Branding, Major and Nudge tabs, each in the order of its rows.
std::span<const SettingsIdentifier> settingsIdentifiers();
const SettingsIdentifier* findSettingsIdentifier(std::string_view identifier);

// The companions of a control: a stepper's read-only value field and a picker's clear button.
std::string displayIdentifier(std::string_view identifier);
std::string clearIdentifier(std::string_view identifier);

} // namespace veltrane::settings_window
