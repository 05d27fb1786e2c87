#include "settings_window/model/CollectSettings.hpp"

#include "settings_window/model/Overloaded.hpp"

namespace veltrane::settings_window {
namespace {

std::optional<std::string> textOf(const ControlRegistry& registry, std::string_view identifier) {
    if (const auto list = registry.find<BundleListModel>(identifier)) {
        return list->stringValue();
    }
    if (const auto text = registry.find<TextModel>(identifier)) {
        return text->text;
    }
    return std::nullopt;
}

void readBack(const SettingsIdentifier& entry, const ControlRegistry& registry, FieldRef field) {
    const auto id = entry.identifier;
    const auto checked = [&] {
        const auto box = registry.find<CheckboxModel>(id);
        return box && box->checked;
    };
    std::visit(Overloaded{
                   [&](bool* value) { *value = checked(); },
                   [&](std::optional<bool>* value) { *value = checked(); },
                   [&](std::int64_t* value) {
                       if (const auto stepper = registry.find<StepperModel>(id)) {
                           *value = stepper->value();
                       }
                   },
                   [&](std::string* value) {
                       if (auto text = textOf(registry, id)) {
                           *value = std::move(*text);
                       }
                   },
                   [&](std::optional<std::string>* value) {
                       if (entry.kind != ControlKind::TimePicker) {
                           *value = textOf(registry, id);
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
    auto edited = loaded;
    for (const auto* entry : settingsIdentifiers()) {
        readBack(*entry, registry, entry->field(edited));
    }
    return edited;
}

} // namespace veltrane::settings_window
