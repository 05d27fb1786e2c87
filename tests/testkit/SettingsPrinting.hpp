#pragma once

#include "settings/SettingsTree.hpp"
#include "testkit/PlistPrinting.hpp"

#include <iosfwd>

// GoogleTest shows the settings tree and each of its dictionaries as the property list the file
// holds for it, and property-list values in their XML form, instead of as raw bytes. Every test
// file sees these, as the test targets include this header before their own: GoogleTest makes one
// printer of a type for the whole test program, and a file that printed a type without them could
// leave every file printing its bytes.
namespace veltrane::settings {

struct NudgeOptionalFeatures;
struct NudgeOSVersionRequirements;
struct NudgeUpdateElements;
struct NudgeUserExperience;
struct NudgeUserInterface;

void PrintTo(const AppSettings& settings, std::ostream* out);
void PrintTo(const MainSettings& main, std::ostream* out);
void PrintTo(const BrandingSettings& branding, std::ostream* out);
void PrintTo(const NudgeSettings& nudge, std::ostream* out);
void PrintTo(const NudgeOptionalFeatures& features, std::ostream* out);
void PrintTo(const NudgeOSVersionRequirements& requirements, std::ostream* out);
void PrintTo(const NudgeUpdateElements& elements, std::ostream* out);
void PrintTo(const NudgeUserExperience& experience, std::ostream* out);
void PrintTo(const NudgeUserInterface& interface, std::ostream* out);
void PrintTo(const MajorSettings& major, std::ostream* out);

} // namespace veltrane::settings
