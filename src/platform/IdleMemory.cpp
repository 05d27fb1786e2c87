#include "platform/IdleMemory.hpp"

#include "support/Expected.hpp"
#include "support/LoadedLibrary.hpp"

#include <malloc.h>
#include <sys/mman.h>

namespace veltrane::platform {

void returnIdleMemory() {
    // Every arena, the threads' too: the free pages inside them as well as at their tops.
    ::malloc_trim(0);
    // Dropping a read-only page of a file loses nothing: the next use maps it again, usually
    // from the page cache.
    for (const auto& range : LoadedLibrary::readOnlyRanges()) {
        ignoreResult(::madvise(range.begin, range.length, MADV_DONTNEED));
    }
}

} // namespace veltrane::platform
