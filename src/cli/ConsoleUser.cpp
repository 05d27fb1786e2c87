#include "cli/ConsoleUser.hpp"

#include "platform/Platform.hpp"

namespace veltrane::cli {

std::optional<platform::User> consoleUser(const platform::Platform& mac) {
    auto user = mac.users.consoleUser();
    if (!user || user->name == "loginwindow" || user->name == "_mbsetupuser") {
        return std::nullopt;
    }
    return user;
}

} // namespace veltrane::cli
