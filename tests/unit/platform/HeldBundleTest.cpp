/*
 * Tests holding the running app bundle: holdBundle takes the executable's host path, the bundle's
 * Mac path and the identity of the running executable, refuses when they do not match, and the
 * held result lets MacPaths reach files and programs inside the bundle through the folder it
 * holds. The fixture lays out a simulated Mac under a temporary folder, with a bundle whose
 * executable, Deployment.plist and tool each name which bundle they belong to, plus links to the
 * host's sh and cat. swap renames the bundle aside and lays a "planted" one at its path. Tests
 * hold first and change the tree afterwards, so each read or run shows which folder it reached.
 */
#include "platform/MacPaths.hpp"
#include "platform/simulated/RootedProcessRunner.hpp"
#include "platform/simulated/RunningBundle.hpp"
#include "platform/simulated/SimulatedUsers.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrane::platform::simulated {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;
using testing::writeFile;

// The bundle's Mac path; onHost puts the temporary root in front of it.
const std::string bundle = "/Applications/Veltrane.app";

// A Mac whose bundle says which one it is in its Deployment.plist and its tool.
class HeldBundleTest : public ::testing::Test {
protected:
    HeldBundleTest() {
        layOut(bundle, "genuine");
        fs::create_directories(folder.path() / "bin");
        // So /bin/sh and /bin/cat, named as Mac paths, resolve to the host's programs under the
        // root.
        fs::create_symlink("/bin/sh", folder.path() / "bin/sh");
        fs::create_symlink("/bin/cat", folder.path() / "bin/cat");
    }
    // Every file holds `which`, and the tool is a script echoing it, so any read or run tells
    // which bundle it came from; owner_all replaces all permission bits with 0700 so the tool can
    // run.
    void layOut(const std::string& at, const std::string& which) const {
        writeFile(onHost(at + "/Contents/MacOS/Veltrane"), which);
        writeFile(onHost(at + "/Contents/Resources/Deployment.plist"), which);
        writeFile(onHost(at + "/Contents/Resources/tool"), "#!/bin/sh\necho " + which + "\n");
        fs::permissions(onHost(at + "/Contents/Resources/tool"), fs::perms::owner_all);
    }
    fs::path onHost(const std::string& macPath) const {
        // relative_path drops the leading "/", because appending an absolute path to a path would
        // discard the temporary root.
        return folder.path() / fs::path(macPath).relative_path();
    }
    // stat follows links, giving the device and inode of the file itself, which hold compares with
    // the executable it finds.
    FileIdentity identityOf(const std::string& macPath) const {
        struct stat found {};
        EXPECT_EQ(::stat(onHost(macPath).c_str(), &found), 0);
        return {found.st_dev, found.st_ino};
    }
    Expected<HeldBundle> hold(FileIdentity running) const {
        return holdBundle(onHost(bundle + "/Contents/MacOS/Veltrane"), bundle, running);
    }
    // The bundle renamed aside and another put at its path.
    void swap() const {
        // The genuine folder keeps its files and inodes under a new name; "planted only" exists
        // only in the replacement, so seeing it would show a lookup reached the new folder.
        fs::rename(onHost(bundle), onHost("/Applications/Veltrane genuine.app"));
        layOut(bundle, "planted");
        writeFile(onHost(bundle + "/Contents/Resources/planted only"), "");
    }

    TemporaryFolder folder;
};

TEST_F(HeldBundleTest, ReachesItsFilesAndProgramsInTheFolderHeldWhateverTakesItsPath) {
    auto held = hold(identityOf(bundle + "/Contents/MacOS/Veltrane"));
    ASSERT_TRUE(held) << held.error().message;
    // The held bundle is moved into MacPaths, which then answers bundle paths through it.
    const MacPaths paths(folder.path(), std::move(*held));
    const SimulatedUsers users(paths, ::getuid());
    RootedProcessRunner runner(paths, users);
    EXPECT_EQ(paths.bundle(), bundle);
    // The swap comes after paths, users and runner were built, so everything below runs against
    // the planted bundle's path.
    swap();

    const auto read = readFile(paths.file(bundle + "/Contents/Resources/Deployment.plist"));
    ASSERT_TRUE(read) << read.error().message;
    // Reads "genuine" although the path now leads to the planted bundle.
    EXPECT_EQ(*read, "genuine");
    EXPECT_FALSE(paths.exists(bundle + "/Contents/Resources/planted only"));
    const auto missing = readFile(paths.file(bundle + "/Contents/Resources/Missing.plist"));
    ASSERT_FALSE(missing);
    // The message shows the Mac path the caller asked for, not the host path under the root.
    EXPECT_EQ(missing.error().message,
              "cannot open " + bundle +
                  "/Contents/Resources/Missing.plist: " + missing.error().cause)
        << "messages name the Mac path";

    const auto program = runner.run({bundle + "/Contents/Resources/tool", {}});
    ASSERT_TRUE(program) << program.error().message;
    // The runner starts the tool from the held folder, so it echoes the genuine name.
    EXPECT_EQ(program->standardOutput, "genuine\n");

    // forChild gives a path relative to a working folder handed with it, here "./Contents/...", so
    // the child resolves it inside the held folder.
    const auto handed = paths.forChild(bundle + "/Contents/Resources/Deployment.plist");
    EXPECT_EQ(handed.path, "./Contents/Resources/Deployment.plist");
    // "sh" fills $0 of the -c script, so handed.path arrives as $1.
    ProcessRequest cat{"/bin/sh", {"-c", "cat \"$1\"", "sh", handed.path}};
    cat.workingFolder = handed.workingFolder;
    const auto catted = runner.run(cat);
    ASSERT_TRUE(catted) << catted.error().message;
    EXPECT_EQ(catted->standardOutput, "genuine");
}

TEST_F(HeldBundleTest, PathsOutsideTheBundleAreReachedByTheirPaths) {
    auto held = hold(identityOf(bundle + "/Contents/MacOS/Veltrane"));
    ASSERT_TRUE(held) << held.error().message;
    const MacPaths paths(folder.path(), std::move(*held));
    // Paths that only share leading text with the bundle's path, or lie outside it, are not inside
    // the bundle, so they map by their own paths and get no working folder.
    for (const auto* path : {"/Applications/Veltrane.app.old/Contents", "/Applications/Veltrane",
                             "/Library/Preferences/x.plist", "/Applications"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(paths.onHost(path), onHost(path));
        const auto handed = paths.forChild(path);
        EXPECT_EQ(handed.path, path);
        EXPECT_EQ(handed.workingFolder, nullptr);
    }
    // A doubled leading slash and a trailing slash still name the bundle itself, handed as ".".
    EXPECT_EQ(paths.forChild("//Applications/Veltrane.app/").path, ".");
}

TEST_F(HeldBundleTest, IsRefusedWhenThePathNoLongerLeadsToTheExecutableThatRuns) {
    const auto running = identityOf(bundle + "/Contents/MacOS/Veltrane");
    writeFile(onHost("/elsewhere"), "");
    // A file elsewhere has another device and inode, so hold refuses, naming the executable's path
    // inside the bundle.
    const auto another = hold(identityOf("/elsewhere"));
    ASSERT_FALSE(another);
    EXPECT_EQ(another.error().message, "Not running " + bundle +
                                           ": Contents/MacOS/Veltrane is not the executable that "
                                           "runs.");

    swap();
    // After the swap the path's executable is the planted one, whose inode differs from the
    // running one.
    EXPECT_FALSE(hold(running)) << "the bundle was swapped before it was held";

    fs::remove_all(onHost(bundle));
    // A link to the genuine folder would lead to the right executable, yet hold refuses, reporting
    // that the bundle folder cannot be read.
    fs::create_directory_symlink(onHost("/Applications/Veltrane genuine.app"), onHost(bundle));
    const auto linked = hold(running);
    ASSERT_FALSE(linked) << "a link in the bundle's place is not followed";
    EXPECT_EQ(linked.error().message,
              "Not running " + bundle + ": the bundle folder cannot be read.");
}

TEST_F(HeldBundleTest, ItsPartsAreFoundThroughTheFolderHeldWithoutFollowingALink) {
    auto held = hold(identityOf(bundle + "/Contents/MacOS/Veltrane"));
    ASSERT_TRUE(held) << held.error().message;
    // After holding, the bundle is renamed, its Resources replaced by a relative link to
    // Elsewhere, and its executable removed.
    fs::rename(onHost(bundle), onHost("/Applications/Veltrane genuine.app"));
    const auto resources = onHost("/Applications/Veltrane genuine.app/Contents/Resources");
    fs::rename(resources, resources.parent_path() / "Elsewhere");
    fs::create_directory_symlink("Elsewhere", resources);
    fs::remove(onHost("/Applications/Veltrane genuine.app/Contents/MacOS/Veltrane"));

    // bundleParts examines five parts through the held folder: the folder itself, two folders,
    // Contents/Resources and the executable.
    const auto parts = bundleParts(*held);
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0].name, "the bundle folder");
    // The test process created the bundle folder, so its owner is the test's own uid.
    EXPECT_EQ(parts[0].found->owner, ::getuid());
    EXPECT_TRUE(S_ISDIR(parts[0].found->mode));
    for (const auto i : {1, 2}) {
        ASSERT_TRUE(parts[i].found) << parts[i].name;
        EXPECT_TRUE(S_ISDIR(parts[i].found->mode)) << parts[i].name;
    }
    EXPECT_EQ(parts[3].name, "Contents/Resources");
    ASSERT_TRUE(parts[3].found);
    // Reported as a link, so the part was examined without following it to Elsewhere.
    EXPECT_TRUE(S_ISLNK(parts[3].found->mode));
    EXPECT_EQ(parts[4].name, "Contents/MacOS/Veltrane");
    // The removed executable has no found entry.
    EXPECT_FALSE(parts[4].found);
}

} // namespace
} // namespace veltrane::platform::simulated
