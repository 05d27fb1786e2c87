#pragma once

#include "plist/Value.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace veltrane::settings {

// The Major_Settings dictionary of the settings property list, field for field.
// A std::optional field is an optional key: absent stays absent, never false or empty. The keys,
// their order, the default file's values and their meanings are in SettingsSchema.hpp.
struct MajorSettings {
    std::optional<bool> enableMajorMode;
    std::optional<bool> enableNudgeActionUpgradeButton;
    std::optional<plist::Date> enforceMajorReleaseDate;
    std::optional<std::string> nudgeActionURL;
    std::int64_t majorVersionToEnforce = 0;
    std::optional<bool> useStartOSInstall;
    friend bool operator==(const MajorSettings&, const MajorSettings&) = default;
};

} // namespace veltrane::settings
