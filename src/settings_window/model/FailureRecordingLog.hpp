#pragma once

#include "platform/Log.hpp"

#include <optional>
#include <string>

namespace veltrane::settings_window {

// Passes every entry on and keeps the last failure ("❌ ..."), so that an operation that only
// logs why it failed can be reported in a window as well.
class FailureRecordingLog final : public platform::Log {
public:
    explicit FailureRecordingLog(platform::Log& log) : log_(log) {}

    void write(std::string_view entry) override;
    // The last failure's text without its marker.
    const std::optional<std::string>& lastFailure() const { return lastFailure_; }

private:
    platform::Log& log_;
    std::optional<std::string> lastFailure_;
};

} // namespace veltrane::settings_window
