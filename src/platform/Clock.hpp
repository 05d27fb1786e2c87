#pragma once

#include <chrono>

namespace veltrane::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

} // namespace veltrane::platform
