#include "support/LogText.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(LogText, AnOutsideTextStaysOneBoundedLine) {
    const std::string replaced = "\uFFFD";
    const std::string twoBytes = "ß";
    const struct {
        const char* name;
        std::string text;
        std::string line;
    } cases[] = {
        {"plain text as it stands", "Veltrane 1.1 <b>", "Veltrane 1.1 <b>"},
        {"a line feed forging a line", "x\n✅ done", "x" + replaced + "✅ done"},
        {"a carriage return, a tab, an escape and DEL", "a\rb\tc\x1b[31md\x7f",
         "a" + replaced + "b" + replaced + "c" + replaced + "[31md" + replaced},
        {"the C1 next-line control", "a\u0085b", "a" + replaced + "b"},
        {"a NUL", std::string("a\0b", 3), "a" + replaced + "b"},
        {"just 4 KiB", std::string(shownLogBytes, 'x'), std::string(shownLogBytes, 'x')},
        {"one byte over", std::string(shownLogBytes + 1, 'x'),
         std::string(shownLogBytes, 'x') + "…"},
        {"cut before a character that does not fit whole",
         std::string(shownLogBytes - 1, 'x') + twoBytes, std::string(shownLogBytes - 1, 'x') + "…"},
        {"control characters count as their replacement", std::string(shownLogBytes, '\n'),
         [&] {
             std::string line;
             for (std::size_t i = 0; i < shownLogBytes / replaced.size(); ++i) {
                 line += replaced;
             }
             return line + "…";
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(asOneLogLine(c.text), c.line);
    }
}

} // namespace
} // namespace veltrane
