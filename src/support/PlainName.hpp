#pragma once

#include <cstddef>
#include <string_view>

namespace veltrane {

// The length in bytes of the control character that starts at `at` in UTF-8 text, 0 when none
// does: C0 controls and DEL, the C1 controls U+0080 to U+009F, and what ends a line or turns how
// it reads as well as they do: the line and paragraph separators U+2028 and U+2029 and the
// bidirectional controls (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069).
std::size_t controlCharacterAt(std::string_view text, std::size_t at);

bool holdsControlCharacter(std::string_view text);

// Whether a text from outside (a service's reply, a tool's listing, a file a user may edit) is
// fit to name a version or a file: no control character, no "/" and no "..". Such a text cannot
// lead a path out of the folder it is put in, nor break the property lists and tools it reaches.
bool isPlainName(std::string_view text);

} // namespace veltrane
