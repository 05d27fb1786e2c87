#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::platform {

// The running system's version numbers, as the process information reports them.
struct OperatingSystemVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    // Equal when all three numbers are; lower when the major is lower, then the minor, then the
    // patch.
    friend auto operator<=>(const OperatingSystemVersion&, const OperatingSystemVersion&) = default;
};

// Facts about the Mac itself.
class Machine {
public:
    virtual ~Machine() = default;
    virtual OperatingSystemVersion operatingSystemVersion() const = 0;
    virtual std::optional<std::string> hardwareUUID() const = 0;
    // The zone's IANA name, for example "Europe/Berlin"; "UTC" when the Mac names none.
    virtual std::string timeZone() const = 0;
    // The process user's preferred languages, most preferred first; never empty.
    virtual std::vector<std::string> languages() const = 0;
};

} // namespace veltrane::platform
