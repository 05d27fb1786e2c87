// Feeds arbitrary bytes through the whole settings read: the property-list reader (XML or
// binary) and the strict settings decoder. Neither may crash, hang or read out of bounds, and
// settings that decode must write a file that decodes to what it was written from.
#include "plist/Codec.hpp"
#include "settings/AppSettings.hpp"
#include "settings/SettingsCoding.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root =
        veltrane::plist::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!root) {
        return 0;
    }
    const auto settings = veltrane::settings::decodeSettings(*root);
    if (!settings) {
        return 0;
    }
    // The first write drops what the file format cannot hold (fractions of a second); from then
    // on a write and a read give back the same file.
    const auto written = veltrane::plist::writeXml(veltrane::settings::encodeSettings(*settings));
    const auto reread = veltrane::plist::parse(written);
    const auto again = reread ? veltrane::settings::decodeSettings(*reread)
                              : veltrane::Expected<veltrane::settings::AppSettings>(reread.error());
    if (!again ||
        veltrane::plist::writeXml(veltrane::settings::encodeSettings(*again)) != written) {
        __builtin_trap();
    }
    return 0;
}
