#pragma once

#include "tools/ToolPrompts.hpp"

#include <string_view>

namespace veltrane::tools {

// The result alerts that every export shows (not localised).
Alert exportSuccessAlert(std::string_view path);
Alert exportFailureAlert(std::string_view message);

} // namespace veltrane::tools
