// Feeds arbitrary bytes through the whole settings read: the property-list reader (XML or
// binary) and the strict settings decoder. Neither may crash, hang or read out of bounds.
#include "plist/Codec.hpp"
#include "settings/SettingsCoding.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto root =
        veltrane::plist::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (root) {
        const auto settings = veltrane::settings::decodeSettings(*root);
        if (settings) {
            (void)veltrane::plist::writeXml(veltrane::settings::encodeSettings(*settings));
        }
    }
    return 0;
}
