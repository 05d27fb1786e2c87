#pragma once

#include "platform/Http.hpp"

#include <chrono>
#include <optional>

namespace veltrane::platform {

// Sends the request and blocks until its outcome arrives, at most `limit`; none when it did not
// come in time, and the request is then cancelled.
[[nodiscard]] std::optional<HttpOutcome> getAndWait(HttpClient& http, HttpRequest request,
                                                    std::chrono::milliseconds limit);

} // namespace veltrane::platform
