#pragma once

#include <filesystem>
#include <string>

namespace veltrane::testing {

// Makes the next folder this process creates whose name begins with `prefix` (through mkdir or
// mkdirat, which this test program takes over) be moved aside as soon as it is made and a link to
// `target` put in its place, as whoever can write the folder around it could do between the call
// that creates it and the next one. Only the first such folder is swapped.
void swapNextFolderForLink(std::string prefix, std::filesystem::path target);

} // namespace veltrane::testing
