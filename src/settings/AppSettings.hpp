#pragma once

#include "settings/BrandingSettings.hpp"
#include "settings/MainSettings.hpp"
#include "settings/MajorSettings.hpp"
#include "settings/NudgeSettings.hpp"

#include <vector>

namespace veltrane::settings {

// The settings tree, as the settings property list holds it; a part that reads one dictionary
// includes that dictionary's header alone. Every array holds at least one element (decoding refuses
// an empty one); readers use the first.
struct AppSettings {
    std::vector<MainSettings> Main_Settings;
    std::vector<BrandingSettings> Branding_Settings;
    std::vector<NudgeSettings> Nudge_Settings;
    std::vector<MajorSettings> Major_Settings;

    const MainSettings& main() const { return Main_Settings.front(); }
    const BrandingSettings& branding() const { return Branding_Settings.front(); }
    const NudgeSettings& nudge() const { return Nudge_Settings.front(); }
    const MajorSettings& major() const { return Major_Settings.front(); }
    friend bool operator==(const AppSettings&, const AppSettings&) = default;
};

} // namespace veltrane::settings
