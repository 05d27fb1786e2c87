#include "testkit/HeldStandIn.hpp"

#include "testkit/StandInAnswers.hpp"
#include "testkit/TemporaryFolder.hpp"
#include "testkit/WaitUntil.hpp"

#include <string>

namespace veltrane::testing {

// The file whose presence the stand-in waits on (simulated-mac/stand-ins/stand-in), which holds
// how long it waits at most.
HeldStandIn::HeldStandIn(const std::filesystem::path& root, std::string_view tool)
    : hold_(standInAnswers(root, tool) / "held") {
    writeFile(hold_, std::to_string(std::chrono::seconds(patience).count()));
}

HeldStandIn::~HeldStandIn() {
    release();
}

void HeldStandIn::release() {
    std::error_code ignored;
    std::filesystem::remove(hold_, ignored);
}

} // namespace veltrane::testing
