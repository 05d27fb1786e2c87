#pragma once

#include "settings/AppSettings.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <string>

namespace veltrane::testing {

// A Mac running 15.1 whose service names 15.1, and settings for it with the enrollment grace
// period off: the minor engine, when it runs, finds nothing to do and says so.
struct UpToDateMac {
    UpToDateMac();

    static constexpr const char* upToDate = "Mac already has the latest macOS version.";

    MacWithStandIns mac{RunAs::User, {"--system-version", "15.1"}};
    settings::AppSettings settings;
};

} // namespace veltrane::testing
