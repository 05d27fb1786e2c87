/*
 * Builds the settings to save by copying the loaded settings and overwriting each field that has a
 * row with the value its control holds. collectSettings walks settingsRows. For each row, readBack
 * uses the field's C++ type to choose which control model to look up in the registry. A lookup
 * that finds nothing leaves the copied value untouched.
 */
#include "settings_window/model/CollectSettings.hpp"

#include "settings_window/model/Overloaded.hpp"

namespace veltrane::settings_window {
namespace {

std::optional<std::string> textOf(const SettingsRow& entry, const ControlRegistry& registry) {
    // Bundle-list rows give the list model's stringValue, which may be the loaded text kept as it
    // was; every other text row reads a TextModel.
    if (entry.kind == ControlKind::BundleList) {
        const auto list = registry.find<BundleListModel>(entry.identifier);
        return list ? std::optional(list->stringValue()) : std::nullopt;
    }
    const auto text = registry.find<TextModel>(entry.identifier);
    return text ? std::optional(text->text) : std::nullopt;
}

// A control that is missing leaves the loaded value as it is; the registry reports it.
void readBack(const SettingsRow& entry, const ControlRegistry& registry, FieldRef field) {
    const auto id = entry.identifier;
    const auto checked = [&]() -> std::optional<bool> {
        const auto box = registry.find<CheckboxModel>(id);
        return box ? std::optional(box->checked) : std::nullopt;
    };
    std::visit(Overloaded{
                   [&](bool* value) { *value = checked().value_or(*value); },
                   [&](std::optional<bool>* value) {
                       if (const auto on = checked()) {
                           *value = on;
                       }
                   },
                   [&](std::int64_t* value) {
                       if (const auto stepper = registry.find<StepperModel>(id)) {
                           *value = stepper->value();
                       }
                   },
                   [&](std::string* value) {
                       if (auto text = textOf(entry, registry)) {
                           *value = std::move(*text);
                       }
                   },
                   [&](std::optional<std::string>* value) {
                       // A time picker writes savedText, which stays the loaded text until a time
                       // is picked, so an absent or unreadable value survives. Other optional text
                       // rows turn an absent key into a present one, possibly empty.
                       if (entry.kind != ControlKind::TimePicker) {
                           if (auto text = textOf(entry, registry)) {
                               *value = std::move(text);
                           }
                       } else if (const auto time = registry.find<TimeOfDayModel>(id)) {
                           *value = time->savedText();
                       }
                   },
                   [&](std::optional<plist::Date>* value) {
                       if (const auto date = registry.find<CalendarDateModel>(id)) {
                           *value = date->value();
                       }
                   },
               },
               field);
}

} // namespace

settings::AppSettings collectSettings(const settings::AppSettings& loaded,
                                      const ControlRegistry& registry) {
    // Copying first lets fields that no row covers pass through as loaded.
    auto edited = loaded;
    for (const auto* entry : settingsRows()) {
        readBack(*entry, registry, entry->field(edited));
    }
    return edited;
}

} // namespace veltrane::settings_window
