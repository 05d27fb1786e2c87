#pragma once

#include <string_view>

namespace veltrane::cli {

// Whether --skip-macosversion accepts the text: "X.Y" or "X.Y.Z" of decimal numbers without sign
// or leading zeros, naming a minor or patch release: 14.1, 15.0.1 and 14.1.0 but not 14, 14.0 or
// 15.0.0. The skip is compared with target versions as text, so a text that could name a version
// in another way ("014.1", "+14.1") would never match one.
bool isValidSkipVersion(std::string_view text);

} // namespace veltrane::cli
