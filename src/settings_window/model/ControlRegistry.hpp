#pragma once

#include "settings/SettingsTree.hpp"
#include "settings_window/model/ControlModels.hpp"
#include "support/UtcDateFormat.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace veltrane::settings_window {

// The settings controls by identifier. A later registration replaces an earlier one; a control
// stays readable after its widgets are gone, so edits on a tab that is no longer shown are saved.
class ControlRegistry {
public:
    // Told the identifier of every lookup that finds no control of the kind asked for. The
    // window registers a control for every row before it looks any up, so a miss is a fault of
    // its code, which the tests make fail.
    using MissingControl = std::function<void(std::string_view identifier)>;
    explicit ControlRegistry(MissingControl missing) : missing_(std::move(missing)) {}

    void put(std::string_view identifier, ControlModel control);
    void clear() { controls_.clear(); }

    // The control under the identifier when it is of that kind; none otherwise.
    template <class Model> std::shared_ptr<Model> find(std::string_view identifier) const {
        const auto found = controls_.find(identifier);
        if (found == controls_.end() || !std::holds_alternative<Model>(*found->second)) {
            missing_(identifier);
            return nullptr;
        }
        return std::shared_ptr<Model>(found->second, &std::get<Model>(*found->second));
    }

private:
    MissingControl missing_;
    std::map<std::string, std::shared_ptr<ControlModel>, std::less<>> controls_;
};

// What a control shows where the settings hold nothing to show: the moment and zone of "now".
struct ControlDefaults {
    Moment now;
    std::string timeZone;
};

// Registers a fresh control for every identifier of the tab, showing element 0 of the loaded
// settings.
void registerTabControls(ControlRegistry& registry, SettingsTab tab,
                         const settings::AppSettings& loaded, const ControlDefaults& defaults);

} // namespace veltrane::settings_window
