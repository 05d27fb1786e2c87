/*
 * Checks the UTF-8 helpers: reading one code point and its byte length at an offset, validating a
 * whole text, and trimming a kept start back to whole characters. A read gives nothing for any
 * malformed sequence. Validity must agree with the read both for the text alone and when it sits
 * between ASCII.
 */
#include "support/Utf8.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

TEST(Utf8, ReadsOneWellFormedCharacterAtATime) {
    const struct {
        const char* name;
        std::string text;
        std::optional<Utf8Character> character;
    } cases[] = {
        {"ASCII", "a", Utf8Character{U'a', 1}},
        {"a NUL", std::string(1, '\0'), Utf8Character{0, 1}},
        {"two bytes", "ß", Utf8Character{0xDF, 2}},
        {"the C1 next-line control", "\u0085", Utf8Character{0x85, 2}},
        {"three bytes", "\u2028", Utf8Character{0x2028, 3}},
        {"four bytes", "\U0001F600", Utf8Character{0x1F600, 4}},
        {"the last code point", "\xF4\x8F\xBF\xBF", Utf8Character{0x10FFFF, 4}},
        {"a lone continuation", "\x85", std::nullopt},
        {"an overlong slash", "\xC0\xAF", std::nullopt},
        {"an overlong three bytes", "\xE0\x80\xAF", std::nullopt},
        {"a surrogate", "\xED\xA0\x80", std::nullopt},
        {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"a sequence cut at the end", "\xE2\x80", std::nullopt},
        {"a sequence cut by ASCII",
         "\xE2\x80"
         "a",
         std::nullopt},
        {"a byte no character starts with", "\xFF", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8CharacterAt(c.text, 0), c.character);
        EXPECT_EQ(isValidUtf8(c.text), c.character.has_value());
        // Embedding shows that one bad sequence anywhere makes the whole text invalid.
        EXPECT_EQ(isValidUtf8("ok " + c.text + " ok"), c.character.has_value());
    }
}

TEST(Utf8, ReadsACharacterWhereverItStarts) {
    const std::string text = "a€b";
    EXPECT_EQ(utf8CharacterAt(text, 1), (Utf8Character{0x20AC, 3}));
    // '€' takes offsets 1 to 3, so offset 2 is a continuation byte and 'b' starts at 4.
    EXPECT_EQ(utf8CharacterAt(text, 2), std::nullopt) << "inside the character";
    EXPECT_EQ(utf8CharacterAt(text, 4), (Utf8Character{U'b', 1}));
    EXPECT_TRUE(isValidUtf8(""));
}

// Only a lead byte whose sequence is cut by the end is removed. Stray continuations with no lead
// are not a cut character and stay, and an empty text gives 0.
TEST(Utf8, AKeptStartLosesOnlyTheCharacterItsEndCuts) {
    const struct {
        const char* name;
        std::string text;
        std::size_t length;
    } cases[] = {
        {"ASCII", "ab", 2},
        {"a whole character at the end", "a€", 4},
        {"the first byte of three", "a\xE2", 1},
        {"two bytes of three", "a\xE2\x82", 1},
        {"three bytes of four", "a\xF0\x9F\x98", 1},
        {"a whole four-byte character", "a\U0001F600", 5},
        {"continuations that no lead starts stay", "a\x82\x82\x82\x82", 5},
        {"nothing", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lengthOfWholeCharacters(c.text), c.length);
    }
}

} // namespace
} // namespace veltrane
