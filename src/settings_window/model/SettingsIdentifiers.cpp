#include "settings_window/model/SettingsIdentifiers.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace veltrane::settings_window {
namespace {

// The table's rows by address, as the window's code holds them.
template <std::size_t... Index> constexpr auto addressesOf(std::index_sequence<Index...>) {
    return std::array{&setting::rows[Index]...};
}
constexpr auto identifiers = addressesOf(std::make_index_sequence<std::size(setting::rows)>());

} // namespace

std::span<const SettingsIdentifier* const> settingsIdentifiers() {
    return identifiers;
}

const SettingsIdentifier* findSettingsIdentifier(std::string_view identifier) {
    const auto found = std::ranges::find(identifiers, identifier,
                                         [](const auto* entry) { return entry->identifier; });
    return found == identifiers.end() ? nullptr : *found;
}

std::vector<const SettingsIdentifier*> rowsOf(SettingsTab tab, int section) {
    std::vector<const SettingsIdentifier*> rows;
    std::ranges::copy_if(identifiers, std::back_inserter(rows), [&](const auto* entry) {
        return entry->tab == tab && entry->section == section;
    });
    return rows;
}

std::string displayIdentifier(std::string_view identifier) {
    return std::string(identifier) + "_display";
}

std::string chooseIdentifier(std::string_view identifier) {
    return "choose_" + std::string(identifier);
}

std::string clearIdentifier(std::string_view identifier) {
    return "clear_" + std::string(identifier);
}

} // namespace veltrane::settings_window
