#include "platform/PlistFiles.hpp"

#include "plist/Codec.hpp"

namespace veltrane::platform {

Expected<plist::Dictionary> readPlistDictionary(const FilePath& file, const FileRead& how) {
    const auto data = readFile(file, how);
    if (!data) {
        return data.error();
    }
    return plist::parseDictionary(*data);
}

} // namespace veltrane::platform
