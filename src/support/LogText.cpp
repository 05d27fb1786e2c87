#include "support/LogText.hpp"

#include "support/PlainName.hpp"
#include "support/Utf8.hpp"

#include <algorithm>
#include <optional>

namespace veltrane {
namespace {

constexpr std::string_view replacement = "\uFFFD";
// A line feed of a text shown under its heading: the next line is indented.
constexpr std::string_view indentedLineBreak = "\n    ";

// A text as the log shows it: the shown form, and how many bytes of the text it shows.
struct Shown {
    std::string text;
    std::size_t bytesShown = 0;
};

// The start of `text` whose shown form fits in `room` bytes, ending on a whole character: each
// control character shown as U+FFFD but, with `lineBreak`, a line feed shown as it and a tab as
// it stands.
Shown shownWithin(std::string_view text, std::size_t room,
                  std::optional<std::string_view> lineBreak = std::nullopt) {
    Shown shown;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = 1;
        std::string_view shownAs;
        if (lineBreak && text[at] == '\n') {
            shownAs = *lineBreak;
        } else if (lineBreak && text[at] == '\t') {
            shownAs = text.substr(at, 1);
        } else if (const auto control = controlCharacterAt(text, at)) {
            length = control;
            shownAs = replacement;
        } else {
            const auto character = utf8CharacterAt(text, at);
            length = character ? character->length : 1;
            shownAs = text.substr(at, length);
        }
        if (shown.text.size() + shownAs.size() > room) {
            break;
        }
        shown.text += shownAs;
        at += length;
    }
    shown.bytesShown = at;
    return shown;
}

} // namespace

std::string_view shownInLog(std::string_view text) {
    auto cut = std::min(text.size(), shownLogBytes);
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut);
}

std::string withControlsReplaced(std::string_view text) {
    return shownWithin(text, std::string::npos).text;
}

std::string asOneLogLine(std::string_view text) {
    auto shown = shownWithin(text, shownLogBytes);
    return shown.bytesShown < text.size() ? std::move(shown.text) + "…" : std::move(shown.text);
}

std::string logEntryShowing(std::string_view heading, std::string_view text, std::uint64_t dropped,
                            TextPlacement placement) {
    const bool underHeading = placement == TextPlacement::IndentedUnderHeading;
    while (underHeading && text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    std::string entry(heading);
    if (text.empty()) {
        return entry;
    }
    // Under the heading, each line starts with a line break and its indent, the first one too.
    const auto lineBreak = underHeading ? indentedLineBreak : std::string_view();
    const auto shown = underHeading
                           ? shownWithin(text, shownLogBytes - (lineBreak.size() - 1), lineBreak)
                           : shownWithin(text, shownLogBytes);
    entry += lineBreak;
    entry += shown.text;
    if (const auto size = text.size() + dropped; shown.bytesShown < size) {
        entry += lineBreak;
        entry += "… (" + std::to_string(shown.bytesShown) + " of " + std::to_string(size) +
                 " bytes shown)";
    }
    return entry;
}

} // namespace veltrane
