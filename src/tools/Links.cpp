#include "tools/Links.hpp"

#include <string>

namespace veltrane::tools {

void openLink(const platform::Platform& mac, std::string_view address) {
    [[maybe_unused]] const auto started =
        mac.processes.start({"/usr/bin/open", {std::string(address)}});
}

} // namespace veltrane::tools
