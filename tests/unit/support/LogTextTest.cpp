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
        {"line and paragraph separators forging lines",
         "9.9\u2028✅ Veltrane 1.0.0 (1.0.0) is up to date\u2029\u202Egnp.exe",
         "9.9" + replaced + "✅ Veltrane 1.0.0 (1.0.0) is up to date" + replaced + replaced +
             "gnp.exe"},
        {"the marks and the embeddings and overrides",
         "a\u200E\u200F\u202A\u202B\u202C\u202D\u202Eb",
         "a" + replaced + replaced + replaced + replaced + replaced + replaced + replaced + "b"},
        {"the isolates and the Arabic letter mark", "a\u2066\u2067\u2068\u2069\u061Cb",
         "a" + replaced + replaced + replaced + replaced + replaced + "b"},
        {"their neighbours as they stand", "\u200D\u2027\u202F\u2065\u206A\u061B\u061D",
         "\u200D\u2027\u202F\u2065\u206A\u061B\u061D"},
        {"a lone lead byte or continuation as it stands",
         "a\xE2\x80 \x85"
         "b",
         "a\xE2\x80 \x85"
         "b"},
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
