/*
 * Builds a small Mac under a temporary folder: the folder is filled with user records, a system
 * version file and preference folders before the simulated Mac is built on it. onHost maps a Mac
 * path to its file under that root.
 */
#include "testkit/InProcessMac.hpp"

namespace veltrane::testing {
namespace {

// Returns the root so the constructor can lay out the files within the simulated Mac's
// initializer.
const std::filesystem::path& laidOut(const std::filesystem::path& root) {
    writeFile(root / "etc/passwd", "root:*:0:0:System Administrator:/var/root:/bin/sh\n"
                                   "alice:*:501:20:Alice:/Users/alice:/bin/zsh\n");
    writeFile(root / "System/Library/CoreServices/SystemVersion.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
              "\t<key>ProductVersion</key>\n\t<string>15.1</string>\n</dict>\n</plist>\n");
    std::filesystem::create_directories(root / "var/root/Library/Preferences");
    std::filesystem::create_directories(root / "Users/alice/Library/Preferences");
    std::filesystem::create_directories(root / "Library/Preferences");
    std::filesystem::create_directories(root / "Library/Managed Preferences");
    return root;
}

} // namespace

// folder_ is declared before mac_, so the folder exists before laidOut writes into it.
InProcessMac::InProcessMac(uid_t actingUid)
    : mac_(laidOut(folder_.path()), "/Applications/Veltrane.app", actingUid) {}

std::filesystem::path InProcessMac::onHost(std::string_view macPath) const {
    // Every leading slash is stripped because appending an absolute path would replace the root:
    // "//Library/x" becomes root/"Library/x".
    while (macPath.starts_with('/')) {
        macPath.remove_prefix(1);
    }
    return root() / macPath;
}

} // namespace veltrane::testing
