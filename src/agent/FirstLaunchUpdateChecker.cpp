#include "agent/FirstLaunchUpdateChecker.hpp"

#include "platform/Platform.hpp"

#include <array>
#include <cstdio>
#include <string>
#include <utility>

namespace veltrane::agent {

void FirstLaunchUpdateChecker::start(std::function<void()> onDismissed) {
    onDismissed_ = std::move(onDismissed);
    timeoutTimer_ = loop_.startTimer(timeoutInterval_, false, [this] { timeoutFired(); });
    updater_.checkSilently(
        [this, alive = std::weak_ptr<int>(lifetime_)] { return alive.lock() && finish(); });
}

void FirstLaunchUpdateChecker::timeoutFired() {
    std::array<char, 32> seconds{};
    std::snprintf(seconds.data(), seconds.size(), "%.1f",
                  std::chrono::duration<double>(timeoutInterval_).count());
    mac_.log.write(std::string("⚠️ FirstLaunchUpdateChecker: the update check did not report "
                               "within ") +
                   seconds.data() + " s — proceeding to the Terms of Service");
    finish();
}

bool FirstLaunchUpdateChecker::finish() {
    if (!onDismissed_) {
        return false;
    }
    timeoutTimer_.reset();
    const auto onDismissed = std::exchange(onDismissed_, nullptr);
    onDismissed();
    return true;
}

} // namespace veltrane::agent
