#include "service/ReplyFiles.hpp"

#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace veltrane::simulated {
namespace {

constexpr int longestDelaySeconds = 3600;

// The number a file holds, allowing the line feed an editor leaves behind.
template <class Number> std::optional<Number> readNumber(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) {
        return std::nullopt;
    }
    auto text = readFileBytes(file);
    text.erase(text.find_last_not_of(" \t\r\n") + 1);
    Number number{};
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc{} || stop != end || text.empty()) {
        throw std::runtime_error(file.string() + " does not hold a decimal number");
    }
    return number;
}

} // namespace

std::string readFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::optional<Reply> readReply(const ServiceFiles& files, std::string_view name) {
    const auto body = files.reply(name, "json");
    if (!std::filesystem::exists(body)) {
        return std::nullopt;
    }
    Reply reply{.status = 200, .body = readFileBytes(body), .delay = {}, .location = std::nullopt};
    if (const auto status = readNumber<int>(files.reply(name, "status"))) {
        if (*status < 100 || *status > 599) {
            throw std::runtime_error(files.reply(name, "status").string() +
                                     " holds no HTTP status");
        }
        reply.status = *status;
    }
    if (const auto seconds = readNumber<double>(files.reply(name, "delay"))) {
        if (!(*seconds >= 0 && *seconds <= longestDelaySeconds)) {
            throw std::runtime_error(files.reply(name, "delay").string() +
                                     " holds no delay from 0 to " +
                                     std::to_string(longestDelaySeconds) + " seconds");
        }
        reply.delay = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::duration<double>(*seconds));
    }
    if (const auto location = files.reply(name, "location"); std::filesystem::exists(location)) {
        reply.location = readFileBytes(location);
    }
    return reply;
}

} // namespace veltrane::simulated
