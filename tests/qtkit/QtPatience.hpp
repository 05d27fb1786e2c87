#pragma once

#include "testkit/WaitUntil.hpp"

#include <chrono>

namespace veltrane::testing {

// The tests' patience as QTest's waits take it (QTest::qWaitFor, qWaitForWindowActive): in
// milliseconds.
inline constexpr int qtPatience =
    static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(patience).count());

} // namespace veltrane::testing
