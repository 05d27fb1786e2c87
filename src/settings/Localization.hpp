#pragma once

#include "platform/PlatformFwd.hpp"
#include "plist/Value.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::settings {

// The user-visible texts of the bundle's localisation tables (<language>.lproj/<table>.strings,
// property lists of key and text) and plural tables (<table>.stringsdict), in the first of the
// user's languages that the bundle has, else in English. A text missing from its table is the
// caller's English default. Each table is read once, at its first use by this object, which is
// therefore used on one thread at a time.
class Localization {
public:
    explicit Localization(const platform::Platform& mac);

    std::string text(std::string_view table, std::string_view key,
                     std::string_view englishDefault) const;

    // The plural text of `key` for `count`, the form chosen by the language's plural rules and
    // the count filled in: "3 days". Empty when the table has no such key.
    std::string pluralText(std::string_view table, std::string_view key, std::int64_t count) const;

    const std::string& language() const { return language_; }

private:
    std::string tablePath(std::string_view table, std::string_view extension) const;
    // None for a table that is missing or not a dictionary.
    const std::optional<plist::Dictionary>& table(std::string_view name,
                                                  std::string_view extension) const;

    const platform::Platform& mac_;
    std::string language_;
    mutable std::map<std::string, std::optional<plist::Dictionary>, std::less<>> tables_;
};

// Fills a localised format's placeholders in order: "%@" and "%d" (also "%ld", "%lld", "%i")
// take the next argument as it is, "%2$@" the second one; "%%" is a percent sign. A placeholder
// without an argument, or of another kind, stays as it is.
std::string formatLocalized(std::string_view format, const std::vector<std::string>& arguments);

} // namespace veltrane::settings
