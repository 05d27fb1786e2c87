#pragma once

#include "platform/Files.hpp"
#include "platform/PlatformFwd.hpp"
#include "settings/AppSettings.hpp"
#include "support/Expected.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace veltrane::settings {

struct LoadedSettings {
    AppSettings settings;
    std::string sourcePath; // the Mac path it was decoded from, as in the search order
};

struct DecodeFailed {
    std::string path;
    Error error;
};

struct NotFound {};

using SettingsLoadResult = std::variant<LoadedSettings, DecodeFailed, NotFound>;

inline constexpr std::string_view managedSettingsPath =
    "/Library/Managed Preferences/com.dorvik.veltrane.settings.plist";
inline constexpr std::string_view systemSettingsPath =
    "/Library/Preferences/com.dorvik.veltrane.settings.plist";

// The largest settings file read; a larger one fails to decode.
inline constexpr std::size_t maxSettingsBytes = 8 << 20;

// The settings in a file: read up to the size limit, parsed and decoded strictly.
Expected<AppSettings> readSettingsFile(const platform::FilePath& file);

// Managed Mode: the settings came from an MDM profile or an installer package (a plain prefix
// test on the path).
bool isManaged(std::string_view sourcePath);

// Finds the settings in their search order (managed, system, per-user) and decodes them afresh on
// every call. The first file found is final: one that fails to decode is never skipped, and a
// per-user file that fails is never replaced by the defaults.
class AppSettingsLoader {
public:
    explicit AppSettingsLoader(const platform::Platform& mac) : mac_(mac) {}

    // The per-user file (in the process user's home folder); the defaults are written there when
    // no file is, atomically and never over a file that appeared meanwhile. None when that fails.
    // No file is written for a process user that the user database does not know.
    [[nodiscard]] std::optional<std::string> writeDefaultSettingsPlistIfMissing() const;
    // None for a process user that the user database does not know: such a user has no home.
    [[nodiscard]] std::optional<std::string> userSettingsPath() const;

    // Loaded or DecodeFailed, never NotFound.
    SettingsLoadResult decodeSettingsPlist(const std::string& path) const;
    SettingsLoadResult locateAndLoadSettings() const;
    [[nodiscard]] std::optional<LoadedSettings> load() const;

private:
    const platform::Platform& mac_;
};

} // namespace veltrane::settings
