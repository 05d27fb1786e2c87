#include "settings_window/model/ControlRegistry.hpp"

#include "plist/DateConversion.hpp"
#include "settings_window/model/Overloaded.hpp"

namespace veltrane::settings_window {
namespace {

ControlModel initialControl(const SettingsRow& entry, FieldRef field,
                            const ControlDefaults& defaults) {
    const auto text = [&](const std::string& value) -> ControlModel {
        if (entry.kind == ControlKind::BundleList) {
            return BundleListModel(value);
        }
        return TextModel{value};
    };
    return std::visit(
        Overloaded{
            [](bool* value) -> ControlModel { return CheckboxModel{*value}; },
            [](std::optional<bool>* value) -> ControlModel {
                return CheckboxModel{value->value_or(false)};
            },
            [&](std::int64_t* value) -> ControlModel { return StepperModel(*value, entry.range); },
            [&](std::string* value) { return text(*value); },
            [&](std::optional<std::string>* value) {
                if (entry.kind == ControlKind::TimePicker) {
                    return ControlModel(TimeOfDayModel(*value));
                }
                return text(value->value_or(""));
            },
            [&](std::optional<plist::Date>* value) -> ControlModel {
                const auto now = plist::dateAt(std::chrono::system_clock::time_point(defaults.now));
                return CalendarDateModel(*value, now, defaults.timeZone);
            },
        },
        field);
}

} // namespace

void ControlRegistry::put(std::string_view identifier, ControlModel control) {
    controls_.insert_or_assign(std::string(identifier),
                               std::make_shared<ControlModel>(std::move(control)));
}

void registerTabControls(ControlRegistry& registry, SettingsTab tab,
                         const settings::AppSettings& loaded, const ControlDefaults& defaults) {
    auto shown = loaded; // the accessors reach into a tree they may change
    for (const auto* entry : settingsRows()) {
        if (entry->tab == tab) {
            registry.put(entry->identifier, initialControl(*entry, entry->field(shown), defaults));
        }
    }
}

} // namespace veltrane::settings_window
