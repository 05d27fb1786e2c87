#pragma once

#include "platform/Log.hpp"

#include <string>
#include <string_view>

namespace veltrane::platform {

// Inside a catch block, for work that must end no process: logs `prefix` and what was thrown on
// one line, and returns what was thrown (a standard exception's text, else a word that there was
// one). Never throws: a log that cannot be written leaves the line out, and no memory for the
// words leaves them empty.
std::string logCaughtException(Log& log, std::string_view prefix) noexcept;

} // namespace veltrane::platform
