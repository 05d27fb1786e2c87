#pragma once

#include "support/Expected.hpp"

#include <string>
#include <string_view>

namespace veltrane::tools {

// The SHA-256 digest of the data as 64 lower-case hexadecimal digits, as shasum prints it.
// OpenSSL's crypto library is loaded on the first call (the archive extraction has brought it by
// then).
Expected<std::string> sha256Hex(std::string_view data);

} // namespace veltrane::tools
