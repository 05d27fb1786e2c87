#include "settings_window/model/LinkMarkers.hpp"

namespace veltrane::settings_window {
namespace {

void append(std::vector<CaptionPiece>& pieces, std::string_view text, std::string_view link = {}) {
    if (text.empty()) {
        return;
    }
    if (link.empty() && !pieces.empty() && pieces.back().link.empty()) {
        pieces.back().text += text;
        return;
    }
    pieces.push_back({std::string(text), std::string(link)});
}

} // namespace

std::vector<CaptionPiece> splitLinkMarkers(std::string_view text,
                                           const std::set<std::string, std::less<>>& links) {
    std::vector<CaptionPiece> pieces;
    auto rest = text;
    while (!rest.empty()) {
        const auto open = rest.find('{');
        if (open == std::string_view::npos) {
            append(pieces, rest);
            break;
        }
        const auto close = rest.find('}', open + 1);
        if (close == std::string_view::npos) {
            append(pieces, rest);
            break;
        }
        const auto name = rest.substr(open + 1, close - open - 1);
        if (!links.contains(name)) {
            append(pieces, rest.substr(0, open + 1));
            rest.remove_prefix(open + 1);
            continue;
        }
        append(pieces, rest.substr(0, open));
        const auto closing = "{/" + std::string(name) + "}";
        const auto end = rest.find(closing, close + 1);
        if (end == std::string_view::npos) {
            append(pieces, rest.substr(close + 1));
            break;
        }
        append(pieces, rest.substr(close + 1, end - close - 1), name);
        rest.remove_prefix(end + closing.size());
    }
    return pieces;
}

} // namespace veltrane::settings_window
