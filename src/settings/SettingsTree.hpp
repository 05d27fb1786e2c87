#pragma once

namespace veltrane::settings {

// The settings tree and its dictionaries by name, for declarations that take them by reference;
// AppSettings.hpp and the dictionaries' headers define them, SettingsLoader.hpp the settings as
// loaded from their file.
struct AppSettings;
struct MainSettings;
struct BrandingSettings;
struct NudgeSettings;
struct MajorSettings;
struct LoadedSettings;

} // namespace veltrane::settings
