#include "ScratchMac.hpp"

#include <string>
#include <unistd.h>

namespace veltrane::bench {
namespace {

const std::filesystem::path& laidOut(const std::filesystem::path& root) {
    const auto uid = std::to_string(::getuid());
    testing::writeFile(root / "etc/passwd", "alice:*:" + uid + ":20:Alice:/Users/alice:/bin/zsh\n");
    std::filesystem::create_directories(root / "Users/alice/Library/Preferences");
    // The agent's log, which every runtime-state write appends to, as on a Mac.
    std::filesystem::create_directories(root / "private/var/log");
    return root;
}

} // namespace

ScratchMac::ScratchMac()
    : mac_(laidOut(folder_.path()), "/Applications/Veltrane.app", ::getuid()) {}

std::filesystem::path ScratchMac::alicePreferences() const {
    return folder_.path() / "Users/alice/Library/Preferences";
}

} // namespace veltrane::bench
