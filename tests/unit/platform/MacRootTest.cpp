/*
 * Checks findMacRoot, which takes the nearest folder above an executable that holds
 * SystemVersion.plist as the simulated Mac root, bundleMacPath, and MacPaths, which puts a root in
 * front of Mac paths.
 */
#include "platform/simulated/MacRoot.hpp"

#include "platform/MacPaths.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace veltrane::platform::simulated {
namespace {

using testing::TemporaryFolder;
using testing::writeFile;

// Relative, so it can be written below any candidate root.
const char* const systemVersion = "System/Library/CoreServices/SystemVersion.plist";

TEST(MacRoot, IsTheNearestFolderAboveTheExecutableThatHoldsTheSystemVersion) {
    TemporaryFolder folder;
    const auto outer = folder.path() / "outer";
    const auto inner = outer / "Users/alice/inner";
    writeFile(outer / systemVersion, "");
    writeFile(inner / systemVersion, "");
    const auto executable = inner / "Applications/Veltrane.app/Contents/MacOS/Veltrane";
    writeFile(executable, "");

    // Both outer and inner hold the file; inner is nearer to the executable, so it wins.
    EXPECT_EQ(findMacRoot(executable), inner);
    EXPECT_EQ(findMacRoot(outer / "Applications/Veltrane.app/Contents/MacOS/Veltrane"), outer);
    // The bundle's Mac path is the executable's bundle folder with the root removed.
    EXPECT_EQ(bundleMacPath(inner, executable), "/Applications/Veltrane.app");
}

TEST(MacRoot, IsNoneWhereNoFolderAboveHoldsTheSystemVersion) {
    TemporaryFolder folder;
    // Near misses only: a .bak name, and a correctly named file under Other, which is not above
    // the executable.
    writeFile(folder.path() / "System/Library/CoreServices/SystemVersion.plist.bak", "");
    writeFile(folder.path() / "Other/System/Library/CoreServices/SystemVersion.plist", "");
    EXPECT_EQ(findMacRoot(folder.path() / "Veltrane.app/Contents/MacOS/Veltrane"), std::nullopt);
}

TEST(MacPaths, PutTheRootInFrontOfMacPaths) {
    const MacPaths simulated("/tmp/mac", "/Applications/Veltrane.app");
    EXPECT_EQ(simulated.onHost("/Library/Managed Preferences/x.plist"),
              "/tmp/mac/Library/Managed Preferences/x.plist");
    // A doubled leading slash still lands under the root.
    EXPECT_EQ(simulated.onHost("//usr/sbin/softwareupdate"), "/tmp/mac/usr/sbin/softwareupdate");
    // bundleResources stays a Mac path, with no root in front.
    EXPECT_EQ(simulated.bundleResources(), "/Applications/Veltrane.app/Contents/Resources");

    const MacPaths real("/", "/Applications/Veltrane.app");
    // With "/" as root, Mac paths are host paths unchanged.
    EXPECT_EQ(real.onHost("/Users/alice"), "/Users/alice");
}

} // namespace
} // namespace veltrane::platform::simulated
