#include "settings_window/model/FailureRecordingLog.hpp"

namespace veltrane::settings_window {

void FailureRecordingLog::write(std::string_view entry) {
    constexpr std::string_view marker = "❌ ";
    if (entry.starts_with(marker)) {
        lastFailure_ = std::string(entry.substr(marker.size()));
    }
    log_.write(entry);
}

} // namespace veltrane::settings_window
