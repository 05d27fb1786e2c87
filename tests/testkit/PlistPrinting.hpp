#pragma once

#include "plist/Codec.hpp"

#include <ostream>

// GoogleTest shows property-list values in their XML form instead of as raw bytes.
namespace veltrane::plist {

inline void PrintTo(const Value& value, std::ostream* out) {
    *out << writeXml(value);
}

inline void PrintTo(const Dictionary& dictionary, std::ostream* out) {
    *out << writeXml(Value(dictionary));
}

} // namespace veltrane::plist
