#include "platform/simulated/PasswdFile.hpp"

#include <charconv>
#include <cstdint>
#include <optional>

namespace veltrane::platform::simulated {
namespace {

// Ids are 32-bit; the database writes the top ones as negative numbers ("nobody" is -2).
template <class Id> std::optional<Id> parseId(std::string_view text) {
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        id < INT32_MIN || id > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<Id>(id);
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const auto colon = line.find(':');
        fields.push_back(line.substr(0, colon));
        if (colon == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(colon + 1);
    }
}

} // namespace

std::vector<User> parsePasswd(std::string_view text) {
    std::vector<User> users;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        const auto line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.starts_with('#')) {
            continue;
        }
        const auto fields = splitFields(line);
        if (fields.size() != 7 || fields[0].empty()) {
            continue;
        }
        const auto uid = parseId<uid_t>(fields[2]);
        const auto gid = parseId<gid_t>(fields[3]);
        if (!uid || !gid) {
            continue;
        }
        users.push_back(User{std::string(fields[0]), *uid, *gid, std::string(fields[5])});
    }
    return users;
}

} // namespace veltrane::platform::simulated
