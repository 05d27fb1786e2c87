#pragma once

#include "platform/Platform.hpp"
#include "support/LogTag.hpp"

#include <chrono>
#include <string_view>

namespace veltrane::engine {

// Runs one tool of a check's run within `limit`. When the limit ends it, logs
// "⏱️  Time limit ended <label>: " and the runner's words, which name the tool and the limit
// that held, with the tag after the marker. The Error is the caller's to take as its step's
// failure, as for a tool that cannot run; platform::outlastedTimeLimit tells the two apart.
Expected<platform::ProcessResult> runTool(const platform::Platform& mac,
                                          platform::ProcessRequest request,
                                          std::chrono::milliseconds limit, std::string_view label,
                                          LogTag tag = minorTag);

} // namespace veltrane::engine
