#pragma once

#include <chrono>
#include <string>

namespace veltrane::testing {

// The day as the update-information service writes a release date: "2026-07-02".
std::string releaseDateText(std::chrono::sys_days day);

// A reply of the service that names the target version and its release date.
std::string updateInfoReply(const std::string& version, const std::string& releaseDate);

} // namespace veltrane::testing
