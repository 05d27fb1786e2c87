/*
 * Parses XML property list text into a libplist node and writes it as binary. The buffer and the
 * node are freed once the bytes are copied into the returned string.
 */
#include "testkit/BinaryPlist.hpp"

#include <cstdlib>
#include <plist/plist.h>

namespace veltrane::testing {

std::string binaryPlist(const std::string& xml) {
    plist_t node = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &node);
    char* data = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &data, &length);
    std::string binary(data, length);
    std::free(data);
    plist_free(node);
    return binary;
}

} // namespace veltrane::testing
