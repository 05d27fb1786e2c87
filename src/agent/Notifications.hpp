#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::agent {

// The in-process notifications between the agent, its Settings window and the tools.
inline constexpr std::string_view triggerRunOnceAfterSettingsSave =
    "triggerRunOnceAfterSettingsSave";
// The same text as the settings key.
inline constexpr std::string_view termsOfServiceAgreed = "termsOfServiceAgreed";

// How a component that is not the agent posts one.
using PostNotification = std::function<void(std::string_view name)>;

// Delivers each post to the observers of its name at once, in the order they registered. Main
// thread only; observers are never removed.
class NotificationCenter {
public:
    void observe(std::string_view name, std::function<void()> observer);
    void post(std::string_view name) const;
    PostNotification poster() const {
        return [this](std::string_view name) { post(name); };
    }

private:
    std::map<std::string, std::vector<std::function<void()>>, std::less<>> observers_;
};

} // namespace veltrane::agent
