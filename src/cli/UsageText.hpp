#pragma once

#include <string_view>

namespace veltrane::cli {

// The text of --help, without its final line feed.
std::string_view usageText();

} // namespace veltrane::cli
