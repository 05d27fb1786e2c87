#pragma once

#include <string_view>

namespace veltrane::platform {

// The system log: one call per event; an entry may span several lines.
class Log {
public:
    virtual ~Log() = default;
    virtual void write(std::string_view entry) = 0;
};

} // namespace veltrane::platform
