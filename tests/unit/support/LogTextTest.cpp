/*
 * Checks how text from outside the program is turned into log text. asOneLogLine replaces line
 * breaks, control characters and bidirectional format marks with U+FFFD, and leaves other
 * characters and malformed bytes as they stand. It cuts at 4096 bytes on a character boundary and
 * adds an ellipsis. logEntryShowing places a tool's output after a heading, either on the
 * heading's line or as indented lines beneath it. It says how many bytes were shown when text was
 * cut or already dropped.
 */
#include "support/LogText.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(LogText, AnOutsideTextStaysOneBoundedLine) {
    // U+FFFD takes three bytes in UTF-8, so each replaced control grows the text and counts that
    // way toward the limit.
    const std::string replaced = "\uFFFD";
    const std::string twoBytes = "ß";
    // At the limit, 4095 ASCII bytes plus the two-byte ß would make 4097, so ß is dropped whole
    // rather than split.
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
             // 4096 line feeds become 1365 replacements, 4095 bytes. A 1366th would pass 4096, so
             // the text is cut there and the ellipsis follows.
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

// What a tool printed never starts a line of the log: it follows its heading on the heading's
// line, or stands on indented lines of its own below it, and at most 4 KiB of it is shown.
TEST(LogText, AChildsTextNeverStartsALineOfTheLog) {
    const std::string replaced = "\uFFFD";
    const std::string forged = "✅ Veltrane has been removed from this Mac.";
    const auto on = TextPlacement::OnHeadingLine;
    const auto under = TextPlacement::IndentedUnderHeading;
    // The dropped count is bytes already cut off before the call: with 'abc' and 5 dropped, the
    // entry reports 3 of 8. Under the heading, each kept line costs its four-space indent, so 4096
    // bytes show only 4092. Trailing empty lines go, inner ones stay as a bare indent, and a tab
    // keeps its place there though it is replaced on the heading's line.
    const struct {
        const char* name;
        std::string text;
        std::uint64_t dropped;
        TextPlacement placement;
        std::string entry;
    } cases[] = {
        {"on the heading's line", "no jamf here", 0, on, "H: no jamf here"},
        {"a line feed and a line separator on the heading's line",
         "x\n" + forged + "\u2028" + forged, 0, on, "H: x" + replaced + forged + replaced + forged},
        {"a tab on the heading's line", "a\tb", 0, on, "H: a" + replaced + "b"},
        {"a kept start: how much there was", "abc", 5, on, "H: abc… (3 of 8 bytes shown)"},
        {"over 4 KiB on the heading's line", std::string(shownLogBytes + 10, 'x'), 0, on,
         "H: " + std::string(shownLogBytes, 'x') + "… (4096 of 4106 bytes shown)"},
        {"each line under the heading, indented", "a\n\tb\n\nc\n\n", 0, under,
         "H:\n    a\n    \tb\n    \n    c"},
        {"a forged line under the heading", "x\r\n" + forged + "\u2028" + forged, 0, under,
         "H:\n    x" + replaced + "\n    " + forged + replaced + forged},
        {"nothing under the heading", "\n", 0, under, "H:"},
        {"a kept start under the heading", "a\nb", 100, under,
         "H:\n    a\n    b\n    … (3 of 103 bytes shown)"},
        {"over 4 KiB under the heading: the indents count", std::string(shownLogBytes, 'x'), 0,
         under,
         "H:\n    " + std::string(shownLogBytes - 4, 'x') + "\n    … (4092 of 4096 bytes shown)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The heading is written as given, so the on-line case supplies its own separating space.
        const std::string heading = c.placement == on ? "H: " : "H:";
        EXPECT_EQ(logEntryShowing(heading, c.text, c.dropped, c.placement), c.entry);
    }
}

TEST(LogText, ATextOfLineFeedsStaysWithinAFewKiBUnderItsHeading) {
    // A megabyte of line feeds would mean a megabyte of empty indented lines. The entry must still
    // stay near the limit and report all 1048577 bytes.
    const auto entry = logEntryShowing("H:", std::string(1 << 20, '\n') + "x", 0,
                                       TextPlacement::IndentedUnderHeading);
    EXPECT_LE(entry.size(), shownLogBytes + 64);
    EXPECT_TRUE(entry.ends_with(" of 1048577 bytes shown)")) << entry.substr(entry.size() - 60);
}

} // namespace
} // namespace veltrane
