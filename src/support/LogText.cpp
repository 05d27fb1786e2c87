#include "support/LogText.hpp"

#include "support/PlainName.hpp"

#include <algorithm>

namespace veltrane {

std::string_view shownInLog(std::string_view text) {
    auto cut = std::min(text.size(), shownLogBytes);
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut);
}

std::string withControlsReplaced(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const auto length = controlCharacterAt(text, i)) {
            line += "\uFFFD";
            i += length;
        } else {
            line += text[i++];
        }
    }
    return line;
}

std::string asOneLogLine(std::string_view text) {
    const auto line = withControlsReplaced(text);
    const auto shown = shownInLog(line);
    return shown.size() < line.size() ? std::string(shown) + "…" : line;
}

} // namespace veltrane
