/*
 * Writes settings files for tests by encoding an AppSettings tree and saving it as XML, starting
 * from the defaults when asked.
 */
#include "testkit/SettingsFiles.hpp"

#include "plist/Codec.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "testkit/TemporaryFolder.hpp"

namespace veltrane::testing {

void writeSettings(const std::filesystem::path& file, const settings::AppSettings& settings) {
    writeFile(file, plist::writeXml(settings::encodeSettings(settings)));
}

void writeDefaultSettings(const std::filesystem::path& file,
                          const std::function<void(settings::AppSettings&)>& change) {
    // The defaults are dated at the epoch, and an empty change function leaves them as they are.
    auto settings = settings::defaultSettings(plist::Date{0});
    if (change) {
        change(settings);
    }
    writeSettings(file, settings);
}

} // namespace veltrane::testing
