#include "platform/FreedMemory.hpp"

#include <malloc.h>

namespace veltrane::platform {

void returnFreedMemory() {
    // Every arena, the threads' too: the free pages inside them as well as at their tops.
    ::malloc_trim(0);
}

} // namespace veltrane::platform
