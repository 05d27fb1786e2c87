#include "testkit/HeldStandIn.hpp"

#include "testkit/TemporaryFolder.hpp"

#include <string>

namespace veltrane::testing {

// The file whose presence the stand-in waits on (simulated-mac/stand-ins/stand-in).
HeldStandIn::HeldStandIn(const std::filesystem::path& root, std::string_view tool)
    : hold_(root / "private/var/db/stand-ins" / std::string(tool) / "held") {
    writeFile(hold_, "");
}

HeldStandIn::~HeldStandIn() {
    release();
}

void HeldStandIn::release() {
    std::error_code ignored;
    std::filesystem::remove(hold_, ignored);
}

} // namespace veltrane::testing
