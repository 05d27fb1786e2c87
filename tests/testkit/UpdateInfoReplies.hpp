#pragma once

#include "testkit/FakeHttpClient.hpp"

#include <chrono>
#include <string>

namespace veltrane::testing {

// The day as the update-information service writes a release date: "2026-07-02".
std::string releaseDateText(std::chrono::sys_days day);

// A reply of the service that names the target version and its release date.
std::string updateInfoReply(const std::string& version, const std::string& releaseDate);

// Has every request to the service answered with that reply, the release date as the service
// writes the day.
void serviceNames(FakeHttpClient& http, const std::string& version, std::chrono::sys_days released);

} // namespace veltrane::testing
