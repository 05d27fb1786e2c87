/*
 * Loads the application settings from the first of three plist locations that exists: the managed
 * path, then the system path, then the per-user file in the process user's home, which is created
 * with defaults when missing. readSettingsFile reads the file up to a size limit, parses it and
 * decodes it. decodeSettingsPlist wraps that and logs either the success or the error, with a
 * short UTF-8 preview of the file. locateAndLoadSettings picks the file, and load reduces its
 * result to an optional, logging when a found file failed to decode. Each call reads the files
 * again.
 */
#include "settings/SettingsLoader.hpp"

#include "platform/Files.hpp"
#include "platform/Platform.hpp"
#include "plist/Codec.hpp"
#include "plist/DateConversion.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "support/LogText.hpp"
#include "support/Utf8.hpp"

#include <system_error>

namespace veltrane::settings {
namespace {

// At most this many bytes of a file that failed to decode go into the log preview; a cut that
// splits a multi-byte character fails the UTF-8 test below and drops the preview.
constexpr std::size_t previewBytes = 1000;

// A settings file over the limit is refused unread.
Expected<std::string> readBounded(const platform::FilePath& file) {
    // No guard is passed, and the cap is maxSettingsBytes, 8 << 20 = 8,388,608 bytes.
    return platform::readFile(file, {.guard = std::nullopt, .maxBytes = maxSettingsBytes});
}

} // namespace

// Each stage stops at its first error and passes it up unchanged; only a parsed root reaches
// decodeSettings.
Expected<AppSettings> readSettingsFile(const platform::FilePath& file) {
    const auto data = readBounded(file);
    if (!data) {
        return data.error();
    }
    const auto root = plist::parse(*data);
    if (!root) {
        return root.error();
    }
    return decodeSettings(*root);
}

// The managed and system search paths each start with one of these prefixes, so settings loaded
// from either count as managed.
bool isManaged(std::string_view sourcePath) {
    return sourcePath.starts_with("/Library/Managed Preferences") ||
           sourcePath.starts_with("/Library/Preferences");
}

std::optional<std::string> AppSettingsLoader::userSettingsPath() const {
    const auto user = mac_.users.processUser();
    if (!user) {
        return std::nullopt;
    }
    // E.g. a home of "/Users/u" gives
    // "/Users/u/Library/Preferences/com.dorvik.veltrane.settings.plist".
    return user->home + "/Library/Preferences/com.dorvik.veltrane.settings.plist";
}

std::optional<std::string> AppSettingsLoader::writeDefaultSettingsPlistIfMissing() const {
    // Without the database's entry there is no home folder, and an empty one would put the
    // defaults where an installer package puts managed settings.
    const auto found = userSettingsPath();
    if (!found) {
        mac_.log.write("❌ Failed to write default plist: the process's user is not in the user "
                       "database, so it has no home folder");
        return std::nullopt;
    }
    const auto& path = *found;
    // An existing file is returned without being read, so a per-user file that fails to decode is
    // never replaced here.
    if (mac_.paths.exists(path)) {
        return path;
    }
    // The current clock time, as a plist date, is the one input to the defaults.
    const auto data =
        plist::writeXml(encodeSettings(defaultSettings(plist::dateAt(mac_.clock.now()))));
    // With replaceExisting false, a file created by someone else after the exists check makes the
    // write fail instead of being overwritten; that path logs and returns none.
    const auto written = platform::writeFileAtomically(
        mac_.paths.file(path), data,
        platform::AtomicWrite{.replaceExisting = false, .mode = std::nullopt});
    if (!written) {
        mac_.log.write("❌ Failed to write default plist: " + written.error().message);
        return std::nullopt;
    }
    mac_.log.write("✅ Wrote default user plist at " + path);
    return path;
}

SettingsLoadResult AppSettingsLoader::decodeSettingsPlist(const std::string& path) const {
    const auto file = mac_.paths.file(path);
    auto settings = readSettingsFile(file);
    if (settings) {
        mac_.log.write("✅ Successfully decoded plist at " + path);
        return LoadedSettings{std::move(*settings), path};
    }
    // A non-empty cause is logged in preference to the message.
    const auto& error = settings.error();
    // The decoder's reason may quote the file's text.
    mac_.log.write("❌ Decode error at " + path + ": " +
                   asOneLogLine(error.cause.empty() ? error.message : error.cause));
    // The file is read a second time for the preview; if that read fails the preview is skipped
    // and the result is the same.
    if (const auto again = readBounded(file)) {
        const auto preview = std::string_view(*again).substr(0, previewBytes);
        if (isValidUtf8(preview)) {
            // The file may be a user's: its lines stand under the heading, never at the start
            // of a line of the log, where they could pass for the program's own.
            mac_.log.write(logEntryShowing("📄 Plist preview:", preview, 0,
                                           TextPlacement::IndentedUnderHeading));
        }
    }
    return DecodeFailed{path, settings.error()};
}

SettingsLoadResult AppSettingsLoader::locateAndLoadSettings() const {
    // Managed wins over system, and the first file that exists is decoded even if it then fails,
    // so the per-user file is not consulted.
    for (const auto path : {managedSettingsPath, systemSettingsPath}) {
        if (mac_.paths.exists(path)) {
            return decodeSettingsPlist(std::string(path));
        }
    }
    // A failed write gives no path and falls through to NotFound; the exists check also covers a
    // path returned for a file that was already there.
    if (const auto path = writeDefaultSettingsPlistIfMissing(); path && mac_.paths.exists(*path)) {
        return decodeSettingsPlist(*path);
    }
    mac_.log.write("❌ No settings plist found in any search location");
    return NotFound{};
}

// Only a LoadedSettings is returned; NotFound was already logged by locateAndLoadSettings, so only
// DecodeFailed logs here.
std::optional<LoadedSettings> AppSettingsLoader::load() const {
    auto result = locateAndLoadSettings();
    if (auto* loaded = std::get_if<LoadedSettings>(&result)) {
        return std::move(*loaded);
    }
    if (const auto* failed = std::get_if<DecodeFailed>(&result)) {
        mac_.log.write("❌ Plist found at " + failed->path +
                       " but could not be decoded — returning nil");
    }
    return std::nullopt;
}

} // namespace veltrane::settings
