#pragma once

#include "settings/AppSettings.hpp"

#include <initializer_list>
#include <string>
#include <string_view>

namespace veltrane::settings {

// The settings the per-user default file holds: one element in each array. now becomes the
// Major Mode enforcement date.
AppSettings defaultSettings(plist::Date now);

// The text of a JSON array of bundle identifiers as the settings keep it: "[", one line of six
// blanks and the quoted identifier per entry, commas between, "]"; no final line feed.
std::string bundleIdentifierListText(std::initializer_list<std::string_view> identifiers);

} // namespace veltrane::settings
