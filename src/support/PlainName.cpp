#include "support/PlainName.hpp"

namespace veltrane {

std::size_t controlCharacterAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x20 || byte == 0x7F) {
        return 1;
    }
    if (byte == 0xC2 && at + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[at + 1]);
        if (next >= 0x80 && next <= 0x9F) {
            return 2;
        }
    }
    return 0;
}

bool holdsControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (controlCharacterAt(text, i) > 0) {
            return true;
        }
    }
    return false;
}

bool isPlainName(std::string_view text) {
    return !holdsControlCharacter(text) && text.find('/') == std::string_view::npos &&
           text.find("..") == std::string_view::npos;
}

} // namespace veltrane
