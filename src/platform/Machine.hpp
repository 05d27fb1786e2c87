#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltrane::platform {

// Facts about the Mac itself.
class Machine {
public:
    virtual ~Machine() = default;
    // The running system's ProductVersion, for example "15.1" or "15.0.1".
    virtual std::optional<std::string> systemVersion() const = 0;
    virtual std::optional<std::string> hardwareUUID() const = 0;
    // The zone's IANA name, for example "Europe/Berlin"; "UTC" when the Mac names none.
    virtual std::string timeZone() const = 0;
    // The process user's preferred languages, most preferred first; never empty.
    virtual std::vector<std::string> languages() const = 0;
};

} // namespace veltrane::platform
