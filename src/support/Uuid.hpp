#pragma once

#include <string>

namespace veltrane {

// A new random (version 4) UUID in its standard text: 32 upper-case hexadecimal digits in groups
// of 8-4-4-4-12.
std::string newUuidString();

} // namespace veltrane
