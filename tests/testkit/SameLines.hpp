#pragma once

#include <gtest/gtest.h>
#include <string_view>

namespace veltrane::testing {

// For EXPECT_PRED_FORMAT2(sameLines, actual, expected): two whole texts, such as files, are
// equal; a failure shows the lines that differ with a little context, as a unified difference
// from the expected text to the actual one, rather than the two texts whole.
::testing::AssertionResult sameLines(const char* actualExpression, const char* expectedExpression,
                                     std::string_view actual, std::string_view expected);

} // namespace veltrane::testing
