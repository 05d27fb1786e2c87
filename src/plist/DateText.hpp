#pragma once

#include "plist/Value.hpp"
#include "support/Expected.hpp"

#include <string>
#include <string_view>

namespace veltrane::plist::detail {

// A date's text in the XML format: YYYY-MM-DDTHH:MM:SSZ, UTC, whole seconds. Only real calendar
// dates in years 0000 to 9999 are read.
Expected<Date> parseDateText(std::string_view text);

// Drops the fraction of a second the way the platform does (towards the past). A date outside the
// supported range, which neither reader produces, is written as the nearest date inside it.
std::string formatDateText(Date date);

// The range both readers accept: the dates the XML text can spell.
bool isSupportedDate(Date date);

} // namespace veltrane::plist::detail
