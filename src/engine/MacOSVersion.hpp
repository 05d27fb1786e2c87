#pragma once

#include "platform/Machine.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::engine {

// A macOS version as the engines handle it: the running system's numbers or a parsed text.
using OSVersionTriple = platform::OperatingSystemVersion;

OSVersionTriple currentMacOSVersion(const platform::Machine& machine);

// The short form the update-information service expects: 15.0, 15.1, 15.0.1, 14.7.2.
std::string apiVersionString(std::int64_t major, std::int64_t minor, std::int64_t patch);

// major.minor.patch
std::string fullVersionString(std::int64_t major, std::int64_t minor, std::int64_t patch);

// The first three parts at the dots, each a whole number ("15.1.0.4" reads as 15, 1, 0); none
// when there are fewer than three or one of them is no whole number ("15.1", "15..1.0").
[[nodiscard]] std::optional<OSVersionTriple> parseVersionTriple(std::string_view text);

} // namespace veltrane::engine
