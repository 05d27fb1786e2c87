#pragma once

#include "settings/AppSettings.hpp"

namespace veltrane::settings {

// The settings the per-user default file holds, as the schema gives them: one element in each
// array. now becomes the Major Mode enforcement date.
AppSettings defaultSettings(plist::Date now);

} // namespace veltrane::settings
