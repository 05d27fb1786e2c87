#pragma once

#include <string>
#include <variant>

namespace veltrane::agent {

// The outcome of the agent's last settings load, as its menu shows it.
namespace plist_status {
// Also the state before the first load.
struct Ok {};
// No settings file anywhere, and none could be created.
struct NotFound {};
// A settings file exists at path (a Mac path) but does not decode.
struct DecodeFailed {
    std::string path;
};
} // namespace plist_status

using PlistStatus =
    std::variant<plist_status::Ok, plist_status::NotFound, plist_status::DecodeFailed>;

} // namespace veltrane::agent
