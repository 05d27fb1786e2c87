#include "plist/Codec.hpp"

namespace veltrane::plist {

Expected<Value> parse(std::string_view data) {
    return data.starts_with("bplist00") ? parseBinary(data) : parseXml(data);
}

} // namespace veltrane::plist
