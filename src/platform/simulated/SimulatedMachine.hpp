#pragma once

#include "platform/MacPaths.hpp"
#include "platform/Machine.hpp"
#include "platform/Users.hpp"

namespace veltrane::platform::simulated {

// The Mac's facts, each from the file a real Mac also has where one exists.
class SimulatedMachine final : public Machine {
public:
    SimulatedMachine(const MacPaths& paths, const Users& users) : paths_(paths), users_(users) {}

    // From ProductVersion ("15.1" is 15, 1, 0); a part that is missing or no number is 0.
    OperatingSystemVersion operatingSystemVersion() const override;
    std::optional<std::string> hardwareUUID() const override;
    std::string timeZone() const override;
    std::vector<std::string> languages() const override;

private:
    const MacPaths& paths_;
    const Users& users_;
};

} // namespace veltrane::platform::simulated
