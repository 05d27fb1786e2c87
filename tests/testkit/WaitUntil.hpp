#pragma once

#include <chrono>
#include <functional>

namespace veltrane::testing {

// How long a test waits for what a working program brings about: far beyond the slowest honest
// run on a loaded machine, so that only a fault reaches it. A wait ends as soon as its event
// comes; it is never how long a test sits idle.
inline constexpr std::chrono::minutes patience{3};

// Tests the condition until it holds or `limit` has passed, resting `interval` between tries;
// whether it held. For what another process or thread brings about (the Qt tests wait with
// QTest::qWaitFor, which runs the event loop meanwhile).
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = patience,
               std::chrono::milliseconds interval = std::chrono::milliseconds(10));

} // namespace veltrane::testing
