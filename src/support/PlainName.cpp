/*
 * Finds control characters in UTF-8 text and, on that basis, decides whether an outside text is a
 * plain name. ASCII bytes are judged directly; other bytes are decoded and matched against a small
 * range table.
 */
#include "support/PlainName.hpp"

#include "support/Utf8.hpp"

namespace veltrane {

std::size_t controlCharacterAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
        return 1;
    }
    // Every other ASCII byte is printable; only bytes from 0x80 up need decoding.
    if (byte < 0x80) {
        return 0;
    }
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr Range controls[] = {
        {0x0080, 0x009F}, // C1
        {0x061C, 0x061C}, // Arabic letter mark
        {0x200E, 0x200F}, // left-to-right and right-to-left marks
        {0x2028, 0x202E}, // line and paragraph separators, embeddings and overrides
        {0x2066, 0x2069}, // isolates
    };
    const auto character = utf8CharacterAt(text, at);
    if (!character) {
        return 0;
    }
    for (const auto& range : controls) {
        if (character->codePoint >= range.first && character->codePoint <= range.last) {
            return character->length;
        }
    }
    return 0;
}

bool holdsControlCharacter(std::string_view text) {
    // Advances byte by byte, so continuation bytes are tried too; utf8CharacterAt refuses them,
    // giving 0.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (controlCharacterAt(text, i) > 0) {
            return true;
        }
    }
    return false;
}

// Any two dots in a row are refused, so "a..b" fails as well as "..".
bool isPlainName(std::string_view text) {
    return !holdsControlCharacter(text) && text.find('/') == std::string_view::npos &&
           text.find("..") == std::string_view::npos;
}

} // namespace veltrane
