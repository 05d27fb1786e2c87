#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::settings_window {

// The identifiers a bundle-identifier setting lists: the text of a JSON array of strings, kept in
// order and unchanged (duplicates and empty ones too). Blank text is the empty list. Any other
// text, a bare identifier among them, is no list: none.
[[nodiscard]] std::optional<std::vector<std::string>> parseBundleIDs(std::string_view text);

// The list as the settings keep it after an edit: "" when empty, else a JSON array with one
// two-space-indented string per line, "/" written as "\/", and no final line feed.
std::string bundleIDsText(const std::vector<std::string>& items);

// An editable list of bundle identifiers. It shows what the engine reads from the loaded text,
// so a bare identifier is its one row; a text that is not a JSON array of strings is written
// back as it was while the user has not changed the list.
class BundleListModel {
public:
    explicit BundleListModel(std::string_view loaded);

    const std::vector<std::string>& items() const { return items_; }
    // Appends the text without blanks and tabs at its ends; false (and no change) when nothing
    // is left.
    [[nodiscard]] bool add(std::string_view typed);
    [[nodiscard]] bool remove(std::size_t row);
    // Replaces the row by the trimmed text; false (and no change) when nothing is left.
    [[nodiscard]] bool edit(std::size_t row, std::string_view typed);

    std::string stringValue() const;

private:
    std::vector<std::string> items_;
    std::optional<std::string> kept_; // the loaded text, while it is written back
};

} // namespace veltrane::settings_window
