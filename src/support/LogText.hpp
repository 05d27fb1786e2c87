#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veltrane {

// The log shows at most this much of a text from outside (a reply, a feed, what a tool printed),
// so that nobody who controls one can swell the log, which every user can read.
inline constexpr std::size_t shownLogBytes = 4096;

// The start of `text` that the log shows: at most shownLogBytes, ending on a whole character.
std::string_view shownInLog(std::string_view text);

// `text` with each control character (controlCharacterAt: a line feed, a line separator and a
// bidirectional override too) shown as U+FFFD, so that no text can end its line and forge
// another, nor turn how the line reads. Uncut.
std::string withControlsReplaced(std::string_view text);

// `text` as one line of the log: withControlsReplaced, then cut as shownInLog, with "…" when it
// was longer.
std::string asOneLogLine(std::string_view text);

// Where a text from outside stands in its log entry: never at the start of a line, where it could
// pass for an entry of the program's own.
enum class TextPlacement {
    OnHeadingLine,        // after the heading, on its line, as one line
    IndentedUnderHeading, // on lines of its own below the heading, each indented
};

// The log entry of `heading` (the program's own words) showing `text`, the start of a longer
// text when `dropped` bytes of it were not kept (as of what a child printed), placed as asked:
// its control characters are shown as U+FFFD, except, under the heading, its line feeds, which
// start indented lines, and its tabs, which end no line; at most shownLogBytes of it is shown,
// and when that is not all of it, "… (N of M bytes shown)" follows, on a line of its own under
// the heading. Trailing line feeds show nothing under the heading; an empty text, nothing at all.
std::string logEntryShowing(std::string_view heading, std::string_view text, std::uint64_t dropped,
                            TextPlacement placement);

} // namespace veltrane
