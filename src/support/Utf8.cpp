/*
 * Decodes and checks UTF-8 strictly. utf8CharacterAt reads one character, isValidUtf8 walks a
 * whole text with it, and lengthOfWholeCharacters drops a cut character from the end of a
 * shortened text.
 */
#include "support/Utf8.hpp"

namespace veltrane {

std::optional<Utf8Character> utf8CharacterAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        return Utf8Character{lead, 1};
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits. For example, E2 80 A8 gives (0x2 << 6 | 0x00) << 6
        // | 0x28 = U+2028.
        code = code << 6 | (next & 0x3Fu);
    }
    // Indexed by length, each entry is the smallest code point that needs that many bytes; E0 80
    // 80 decodes to 0 and is refused as overlong.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return std::nullopt;
    }
    return Utf8Character{code, length};
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // Most text from outside is ASCII: no call for it.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const auto character = utf8CharacterAt(text, i);
        if (!character) {
            return false;
        }
        i += character->length;
    }
    return true;
}

std::size_t lengthOfWholeCharacters(std::string_view text) {
    // A character is at most four bytes: its lead byte is among the last three when it is cut.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        // The lead byte tells its character's length. For example, a text ending E2 80 has length
        // 3 at back 2, so both bytes are cut.
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    // Three trailing continuation bytes can only end a four-byte character, as in F0 9F 98 80, so
    // nothing is cut.
    return text.size();
}

} // namespace veltrane
