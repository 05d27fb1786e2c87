#pragma once

#include "platform/HeldBundle.hpp"
#include "support/Expected.hpp"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace veltrane::platform::simulated {

// Which file it is, whatever its path: its device and inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

// The bundle of the executable at the host path <bundle>/Contents/MacOS/<executable>, held: its
// folder, opened once, must hold at Contents/MacOS the file `running` (the executable that runs),
// so that a bundle renamed or replaced since that file was started is refused, never used. The
// folder is reached from then on through its descriptor's own name, /proc/self/fd/N, which the
// system leads to the folder held, whatever has its path by then. An Error, in the MDM scripts'
// words, when the folder cannot be opened or holds another file.
Expected<HeldBundle> holdBundle(const std::filesystem::path& executable, std::string bundleMacPath,
                                FileIdentity running);

} // namespace veltrane::platform::simulated
