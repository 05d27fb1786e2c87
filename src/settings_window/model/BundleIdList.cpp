/*
 * Converts between the text a bundle-identifier setting holds and an editable list of identifiers.
 * parseBundleIDs accepts blank text or a JSON array of strings, and bundleIDsText writes a list
 * back in a fixed layout. BundleListModel takes its rows from the engine's parser. It keeps the
 * loaded text verbatim whenever parseBundleIDs rejects that text, until the first successful add,
 * remove or edit.
 */
#include "settings_window/model/BundleIdList.hpp"

#include "engine/NudgeJSON.hpp"
#include "support/Trim.hpp"

#include <nlohmann/json.hpp>

namespace veltrane::settings_window {

std::optional<std::vector<std::string>> parseBundleIDs(std::string_view text) {
    const auto content = trimmed(text, whiteSpaceAndLineBreaks);
    if (content.empty()) {
        return std::vector<std::string>{};
    }
    // With exceptions off, bad JSON parses to a discarded value, which is no array, so malformed
    // text and a non-array both give none.
    const auto json = nlohmann::json::parse(content, nullptr, false);
    if (!json.is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> items;
    for (const auto& item : json) {
        if (!item.is_string()) {
            return std::nullopt;
        }
        items.push_back(item.get<std::string>());
    }
    return items;
}

std::string bundleIDsText(const std::vector<std::string>& items) {
    if (items.empty()) {
        return {};
    }
    std::string text = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += "  ";
        // A solidus never stands inside an escape sequence, so every one in the quoted string
        // is the item's own.
        for (const char c : nlohmann::json(items[i]).dump(
                 -1, ' ', false, nlohmann::json::error_handler_t::replace)) {
            text += c == '/' ? std::string_view("\\/") : std::string_view(&c, 1);
        }
        // E.g. items a/b and c become four lines: "[", then "a\/b" quoted with a comma, then "c"
        // quoted, then "]".
        text += i + 1 < items.size() ? ",\n" : "\n";
    }
    return text + "]";
}

BundleListModel::BundleListModel(std::string_view loaded)
    : items_(engine::parseBundleIDList(std::string(loaded))) {
    // Text the strict parser accepts is regenerated from items_ on save; any other text, such as a
    // bare identifier, is kept so that an untouched list is saved byte for byte.
    if (!parseBundleIDs(loaded)) {
        kept_ = std::string(loaded);
    }
}

bool BundleListModel::add(std::string_view typed) {
    const auto item = trimmed(typed, blanksAndTabs);
    if (item.empty()) {
        return false;
    }
    items_.emplace_back(item);
    // Any change drops the kept text, so stringValue writes the new list in the fixed layout.
    kept_.reset();
    return true;
}

bool BundleListModel::remove(std::size_t row) {
    if (row >= items_.size()) {
        return false;
    }
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(row));
    kept_.reset();
    return true;
}

bool BundleListModel::edit(std::size_t row, std::string_view typed) {
    const auto item = trimmed(typed, blanksAndTabs);
    if (row >= items_.size() || item.empty()) {
        return false;
    }
    items_[row] = std::string(item);
    kept_.reset();
    return true;
}

std::string BundleListModel::stringValue() const {
    return kept_ ? *kept_ : bundleIDsText(items_);
}

} // namespace veltrane::settings_window
