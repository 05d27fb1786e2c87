#pragma once

#include <filesystem>
#include <string>

namespace veltrane::testing {

// Where the tests leave their screenshots, for a look at them.
inline std::filesystem::path screenshot(const std::string& name) {
    std::filesystem::create_directories(VELTRANE_SCREENSHOTS);
    return std::filesystem::path(VELTRANE_SCREENSHOTS) / (name + ".png");
}

} // namespace veltrane::testing
