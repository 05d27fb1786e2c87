#pragma once

#include "platform/Files.hpp"
#include "plist/Value.hpp"
#include "support/Expected.hpp"

namespace veltrane::platform {

// The root dictionary of a property-list file; an Error when the file cannot be read, does not
// parse or holds another root.
Expected<plist::Dictionary> readPlistDictionary(const FilePath& file, const FileRead& how = {});

} // namespace veltrane::platform
