#pragma once

#include "service/ServiceFiles.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace veltrane::simulated {

struct Reply {
    int status = 200;
    std::string body;
    std::chrono::milliseconds delay{0};
    std::optional<std::string> location; // the Location header of a redirect
};

// The reply the files hold for `name`: none without <name>.json; without <name>.status it is 200,
// without <name>.delay it is sent at once, without <name>.location it has no Location header.
// Throws std::runtime_error naming a number file it cannot read.
std::optional<Reply> readReply(const ServiceFiles& files, std::string_view name);

// The whole content of a file, byte for byte; throws std::runtime_error when it cannot be read.
std::string readFileBytes(const std::filesystem::path& file);

} // namespace veltrane::simulated
