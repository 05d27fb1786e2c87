#pragma once

namespace veltrane::platform {

// Hands back to the system the memory that a burst of work (an update check) left resident and
// an idle process does not touch: the pages the process freed, held for allocations it never
// makes, and those of the libraries loaded for the work (ICU's code and tables, the HTTPS stack),
// which are read again from their files when next used.
void returnIdleMemory();

} // namespace veltrane::platform
