#pragma once

#include "platform/Platform.hpp"

#include <string_view>

namespace veltrane::settings_window {

// Opens the address with the Mac's default handler (the browser, the mail application) through
// /usr/bin/open, not waited for; what becomes of it is not reported.
void openLink(const platform::Platform& mac, std::string_view address);

} // namespace veltrane::settings_window
