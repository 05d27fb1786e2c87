#pragma once

namespace veltrane::platform {

// Platform by name, for declarations that take it by reference; Platform.hpp defines it.
struct Platform;

} // namespace veltrane::platform
