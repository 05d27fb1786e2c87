#pragma once

namespace veltrane::platform {

// Hands the pages of memory that the process freed back to the system. A long-lived process
// calls it after a burst of work (an update check), whose freed memory would otherwise stay
// resident, held for allocations that an idle process never makes.
void returnFreedMemory();

} // namespace veltrane::platform
