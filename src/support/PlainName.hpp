#pragma once

#include <string_view>

namespace veltrane {

// Whether a text from outside (a service's reply, a tool's listing, a file a user may edit) is
// fit to name a version or a file: no control character, no "/" and no "..". Such a text cannot
// lead a path out of the folder it is put in, nor break the property lists and tools it reaches.
bool isPlainName(std::string_view text);

} // namespace veltrane
