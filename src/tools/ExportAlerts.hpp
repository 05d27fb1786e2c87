#pragma once

#include "settings_window/model/Prompts.hpp"

#include <string_view>

namespace veltrane::tools {

// The result alerts that every export shows (not localised).
settings_window::Alert exportSuccessAlert(std::string_view path);
settings_window::Alert exportFailureAlert(std::string_view message);

} // namespace veltrane::tools
