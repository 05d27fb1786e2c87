#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrane {

// The log shows at most this much of a text from outside (a reply, a feed), so that nobody who
// controls one can swell the log, which every user can read.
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

} // namespace veltrane
