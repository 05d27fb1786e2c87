#pragma once

#include "platform/Platform.hpp"

// The same Mac, running from another bundle.
namespace veltrane::testing {

inline platform::Platform withBundle(const platform::Platform& mac,
                                     const platform::MacPaths& paths) {
    return {paths, mac.users, mac.machine, mac.processes, mac.http, mac.log, mac.clock};
}

} // namespace veltrane::testing
