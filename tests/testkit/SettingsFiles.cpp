#include "testkit/SettingsFiles.hpp"

#include "plist/Codec.hpp"
#include "settings/SettingsCoding.hpp"
#include "testkit/TemporaryFolder.hpp"

namespace veltrane::testing {

void writeSettings(const std::filesystem::path& file, const settings::AppSettings& settings) {
    writeFile(file, plist::writeXml(settings::encodeSettings(settings)));
}

} // namespace veltrane::testing
