#include "agent/Notifications.hpp"

namespace veltrane::agent {

void NotificationCenter::observe(std::string_view name, std::function<void()> observer) {
    observers_[std::string(name)].push_back(std::move(observer));
}

void NotificationCenter::post(std::string_view name) const {
    const auto found = observers_.find(name);
    if (found == observers_.end()) {
        return;
    }
    // An observer may register another; the copy keeps this delivery to those there now.
    const auto observers = found->second;
    for (const auto& observer : observers) {
        observer();
    }
}

} // namespace veltrane::agent
