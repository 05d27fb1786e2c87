#pragma once

#include <chrono>
#include <functional>

namespace veltrane::testing {

// Tests the condition until it holds or `limit` has passed, resting `interval` between tries;
// whether it held. For what another process or thread brings about (the Qt tests wait with
// QTest::qWaitFor, which runs the event loop meanwhile).
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit,
               std::chrono::milliseconds interval = std::chrono::milliseconds(10));

} // namespace veltrane::testing
