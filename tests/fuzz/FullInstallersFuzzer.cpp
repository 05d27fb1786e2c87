// Feeds arbitrary bytes as softwareupdate's full-installer listing through the entry rule, for a
// few target majors. It may not crash, hang or read out of bounds, and an entry it yields always
// names an installer and a version of one line.
#include "engine/FullInstallers.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view listing(reinterpret_cast<const char*>(data), size);
    for (const std::int64_t target : {-1, 0, 14, 15, 26}) {
        const auto entry = veltrane::engine::resolveFullInstaller(target, listing);
        if (entry && (entry->releaseName.empty() || entry->version.empty() ||
                      entry->releaseName.find('\n') != std::string::npos ||
                      entry->version.find_first_of(",\n") != std::string::npos)) {
            __builtin_trap();
        }
    }
    return 0;
}
