#pragma once

#include <string>

namespace veltrane::testing {

// The property list of the XML text as a binary one, written by libplist.
std::string binaryPlist(const std::string& xml);

} // namespace veltrane::testing
