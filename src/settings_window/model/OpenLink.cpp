#include "settings_window/model/OpenLink.hpp"

namespace veltrane::settings_window {

void openLink(const platform::Platform& mac, std::string_view address) {
    (void)mac.processes.start({"/usr/bin/open",
                               {std::string(address)},
                               platform::ProcessOutput::Discard,
                               platform::ProcessOutput::Discard});
}

} // namespace veltrane::settings_window
