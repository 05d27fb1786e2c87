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

// Starts one tool without waiting for it, within `limit`; when the limit ends it, logs the line
// runTool logs, from the runner's waiting thread, so the Mac's log must live as long as its
// runner. The Error tells only that it could not start.
Expected<Done> startTool(const platform::Platform& mac, platform::ProcessRequest request,
                         std::chrono::milliseconds limit, std::string_view label,
                         LogTag tag = minorTag);

} // namespace veltrane::engine
