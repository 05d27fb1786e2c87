#include "support/PlainName.hpp"

namespace veltrane {
namespace {

// C0 controls and DEL, and the C1 controls U+0080 to U+009F, which UTF-8 writes as C2 80 to C2 9F.
bool holdsControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

bool isPlainName(std::string_view text) {
    return !holdsControlCharacter(text) && text.find('/') == std::string_view::npos &&
           text.find("..") == std::string_view::npos;
}

} // namespace veltrane
