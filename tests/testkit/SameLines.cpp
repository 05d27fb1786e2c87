/*
 * Compares two whole texts for EXPECT_PRED_FORMAT2. On a mismatch it builds GoogleTest's unified
 * line difference from both texts split at line feeds.
 */
#include "testkit/SameLines.hpp"

#include "support/Split.hpp"

#include <string>
#include <vector>

namespace veltrane::testing {
namespace {

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    for (const auto line : splitAt(text, '\n')) {
        lines.emplace_back(line);
    }
    return lines;
}

} // namespace

::testing::AssertionResult sameLines(const char* actualExpression, const char* expectedExpression,
                                     std::string_view actual, std::string_view expected) {
    // Equal texts return before any splitting. Otherwise the expected text goes first into the
    // difference, so its lines show as "-" and the actual ones as "+".
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    // GoogleTest's own line difference, the one it adds to a failed comparison of texts.
    return ::testing::AssertionFailure()
           << actualExpression << " differs from " << expectedExpression << " (- "
           << expectedExpression << ", + " << actualExpression << "):\n"
           << ::testing::internal::edit_distance::CreateUnifiedDiff(linesOf(expected),
                                                                    linesOf(actual));
}

} // namespace veltrane::testing
