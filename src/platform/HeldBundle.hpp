#pragma once

#include "platform/Files.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace veltrane::platform {

// The application bundle this process was started from, held from its start: its folder, opened
// once and found to hold the executable that runs, through which every file and program of the
// bundle is reached, so that a bundle renamed, moved or replaced meanwhile changes nothing of
// what the process opens or starts. The folder is named in messages by the bundle's Mac path.
struct HeldBundle {
    Folder folder;
    std::string executable; // its name in Contents/MacOS
};

// One part of the bundle as found through the held folder, without following a link: its owner
// and mode, or none when it cannot be read.
struct BundlePart {
    struct Found {
        uid_t owner = 0;
        mode_t mode = 0;
    };
    std::string name; // as messages name it: "the bundle folder", "Contents/MacOS", ...
    std::optional<Found> found;
};

// The parts that decide what the bundle runs, in this order: the bundle folder, Contents,
// Contents/MacOS, Contents/Resources and the executable. Looked at when called, not before.
std::vector<BundlePart> bundleParts(const HeldBundle& bundle);

// Why the bundle (its Mac path) is not run, in the words the MDM scripts print: "Not running
// /Applications/Veltrane.app: Contents is not root's."
std::string notRunning(std::string_view bundle, std::string_view why);

} // namespace veltrane::platform
