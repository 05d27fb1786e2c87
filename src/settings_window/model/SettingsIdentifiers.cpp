/*
 * Turns the constant row table into a compile-time array of row addresses, filters it by tab and
 * segment, and names a control's companion widgets by a fixed prefix or suffix.
 */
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
// One address per table entry, in table order, so settingsRows covers every row.
constexpr auto everyRow = addressesOf(std::make_index_sequence<std::size(setting::rows)>());

} // namespace

std::span<const SettingsRow* const> settingsRows() {
    return everyRow;
}

std::vector<const SettingsRow*> rowsOf(SettingsTab tab, int section) {
    std::vector<const SettingsRow*> rows;
    // Keeps table order; a segment with no rows gives an empty vector.
    std::ranges::copy_if(everyRow, std::back_inserter(rows), [&](const auto* entry) {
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
