#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::settings_window {

// A run of a caption: plain text, or the words of a link with the name of its marker.
struct CaptionPiece {
    std::string text;
    std::string link; // empty for plain text
    friend bool operator==(const CaptionPiece&, const CaptionPiece&) = default;
};

// Splits a text at its link markers, "{NAME}linked words{/NAME}", NAME one of `links`. A brace
// that opens no known marker is plain text; an opening marker without its closing one is dropped
// and the rest is plain. Neighbouring plain runs are joined; empty runs are left out.
std::vector<CaptionPiece> splitLinkMarkers(std::string_view text,
                                           const std::set<std::string, std::less<>>& links);

} // namespace veltrane::settings_window
