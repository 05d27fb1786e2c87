#include "tools/SettingsExport.hpp"

#include "platform/Files.hpp"
#include "plist/Codec.hpp"
#include "settings/SettingsCoding.hpp"

namespace veltrane::tools {

std::string settingsPlistText(const settings::AppSettings& settings) {
    return plist::writeXml(settings::encodeSettings(settings));
}

Expected<Done> writeSettingsExport(const platform::MacPaths& paths,
                                   const settings::AppSettings& settings,
                                   std::string_view macPath) {
    return platform::writeFileAtomically(paths.file(macPath), settingsPlistText(settings));
}

} // namespace veltrane::tools
