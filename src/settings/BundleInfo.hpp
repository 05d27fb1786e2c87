#pragma once

#include "platform/PlatformFwd.hpp"
#include "plist/Value.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::settings {

// The information property list of a bundle (a Mac path): <bundle>/Contents/Info.plist. Empty
// when it is missing, unreadable or not a dictionary.
plist::Dictionary readBundleInfo(const platform::Platform& mac, std::string_view bundle);

// A text of it; none when the key is missing or holds another type.
[[nodiscard]] std::optional<std::string>
bundleInfoText(const platform::Platform& mac, std::string_view bundle, std::string_view key);

} // namespace veltrane::settings
