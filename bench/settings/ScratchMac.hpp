#pragma once

#include "platform/simulated/SimulatedMac.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <filesystem>

namespace veltrane::bench {

// A simulated Mac in a scratch folder whose user alice has the process's own uid, so that writes
// into her home folder take the path of a user's own agent.
class ScratchMac {
public:
    ScratchMac();

    platform::Platform platform() { return mac_.platform(); }
    std::filesystem::path alicePreferences() const;

private:
    testing::TemporaryFolder folder_;
    platform::simulated::SimulatedMac mac_;
};

} // namespace veltrane::bench
