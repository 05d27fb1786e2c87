#pragma once

#include "platform/Http.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::engine {

// What the update-information service says the Mac should run.
struct VeltraneAPIResult {
    std::string version;     // as the service sends it, for example "15.1"
    std::string releaseDate; // "yyyy-MM-dd"
    friend bool operator==(const VeltraneAPIResult&, const VeltraneAPIResult&) = default;
};

// How one reply of the address chain was judged.
struct ReplyVerdict {
    bool offline = false; // stop the chain: no network, or the request timed out
    bool tryNext = false; // the address failed; the chain goes on with the fallback line
    std::optional<VeltraneAPIResult> result;
    std::optional<std::string> rawResponse; // the body, when it reads as UTF-8 text
    std::string apiMessage;                 // "", "forbidden" or "success"
    std::vector<std::string> logLines;      // to be logged in this order
};

// Judges the reply from the address at the one-based `position`. A body that is not UTF-8 text
// leaves the raw response as it was, so the forbidden test then looks at `previousRawResponse`.
ReplyVerdict judgeUpdateInfoReply(const platform::HttpOutcome& outcome, std::size_t position,
                                  std::string_view previousRawResponse);

} // namespace veltrane::engine
