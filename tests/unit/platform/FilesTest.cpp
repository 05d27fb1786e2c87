/*
 * Exercises the platform file helpers against the real file system: atomic writes, bounded reads,
 * folder handles that stay bound to the folder they opened, and file locks. Each case gets its own
 * temporary folder. Small helpers read back a file's lstat data, its permission bits and a
 * folder's sorted entry names, so tests can compare modes, owners and leftover temporaries
 * exactly. ScopedUmask sets the process umask for one scope and puts the earlier one back when it
 * ends, so a case's mask does not leak into later tests. Guards are built for uid 501 and gid 20,
 * and the test that chowns files to other owners skips unless run as root.
 */
#include "platform/Files.hpp"

#include "testkit/TemporaryFolder.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veltrane::platform {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::TemporaryFolder;
using testing::writeFile;

// Uses lstat, so a link is described itself rather than its target. A failed call records a test
// failure but still returns the zeroed struct, so callers compare zeros instead of reading
// garbage.
struct stat statOf(const fs::path& file) {
    struct stat result {};
    EXPECT_EQ(::lstat(file.c_str(), &result), 0) << file;
    return result;
}

mode_t modeOf(const fs::path& file) {
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits, e.g. a regular file's 0100644 becomes 0644.
    return statOf(file).st_mode & 07777;
}

// Sorted so two listings compare equal whatever order the iterator yields; directory_iterator
// never yields "." or "..".
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

// The umask is process-wide, so a test that changes it must restore it before later tests run.
class ScopedUmask {
public:
    // ::umask returns the mask it replaces; keeping it lets the destructor restore exactly that
    // value.
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    // Copying is deleted so the earlier mask is restored once, by one owner.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// A new file is expected to get 0666 less the umask, e.g. 0666 with mask 027 gives 0640, and mask
// 0 leaves 0666.
TEST(WriteFileAtomically, ANewFileGetsTheModeThatThePlainWriteWouldGive) {
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {027, 0640}, {0, 0666}};
    for (const auto& [mask, mode] : cases) {
        SCOPED_TRACE(mask);
        const TemporaryFolder folder;
        // The folder is made before the mask changes, so only the file under test gets the case's
        // mask, and the mask is restored before the folder goes.
        const ScopedUmask scoped(mask);
        ASSERT_TRUE(writeFileAtomically(folder.path() / "file", "new"));
        EXPECT_EQ(modeOf(folder.path() / "file"), mode);
        EXPECT_EQ(readText(folder.path() / "file"), "new");
    }
}

// Under umask 077 a new file would get 0600, so each expected mode shows it came from the file
// being replaced; 0444 shows that even a file its owner cannot write is replaced.
TEST(WriteFileAtomically, AReplacedFileKeepsItsModeWhateverTheUmask) {
    const ScopedUmask scoped(077);
    for (const mode_t mode : {mode_t{0644}, mode_t{0600}, mode_t{0755}, mode_t{0444}}) {
        SCOPED_TRACE(mode);
        const TemporaryFolder folder;
        const auto file = folder.path() / "file";
        writeFile(file, "old");
        // fs::permissions sets the bits exactly and ignores the umask, so the old file really has
        // the case's mode.
        fs::permissions(file, static_cast<fs::perms>(mode));
        ASSERT_TRUE(writeFileAtomically(file, "new"));
        EXPECT_EQ(modeOf(file), mode);
        EXPECT_EQ(readText(file), "new");
    }
}

// Three things already at the path must each refuse the write when replacing is off; the dangling
// link checks that the link itself counts as present, not only what it points to.
TEST(WriteFileAtomically, WithoutReplacingNothingThatIsThereIsTouched) {
    const struct {
        const char* name;
        void (*put)(const fs::path& file);
    } cases[] = {
        {"a file", [](const fs::path& file) { writeFile(file, "old"); }},
        {"an empty file", [](const fs::path& file) { writeFile(file, ""); }},
        {"a link to no file",
         [](const fs::path& file) { fs::create_symlink(file.parent_path() / "target", file); }},
    };
    for (const auto& [name, put] : cases) {
        SCOPED_TRACE(name);
        const TemporaryFolder folder;
        const auto file = folder.path() / "file";
        put(file);
        const auto before = namesIn(folder.path());
        // symlink_status does not follow the link, so a dangling link reports symlink rather than
        // not_found.
        const auto kind = fs::symlink_status(file).type();
        // A dangling link has no content to read, so for it only the kind is compared afterwards.
        const auto content = fs::is_symlink(file) ? "" : readText(file);

        EXPECT_FALSE(writeFileAtomically(
            file, "new", AtomicWrite{.replaceExisting = false, .mode = std::nullopt}));
        EXPECT_EQ(fs::symlink_status(file).type(), kind);
        // Comparing the whole sorted listing catches any temporary file the refused write left
        // beside the target.
        EXPECT_EQ(namesIn(folder.path()), before) << "no temporary file stays behind";
        if (kind == fs::file_type::regular) {
            EXPECT_EQ(readText(file), content);
        }
    }
    // With nothing at the path, replaceExisting = false still writes the file.
    const TemporaryFolder folder;
    ASSERT_TRUE(writeFileAtomically(folder.path() / "file", "new",
                                    AtomicWrite{.replaceExisting = false, .mode = std::nullopt}));
    EXPECT_EQ(readText(folder.path() / "file"), "new");
}

TEST(WriteFileAtomically, AMissingFolderIsNotCreated) {
    const TemporaryFolder folder;
    // Two levels of missing folders: the write fails instead of creating them, and the check below
    // shows not even the top one was made.
    EXPECT_FALSE(writeFileAtomically(folder.path() / "missing/deeper/file", "new"));
    EXPECT_FALSE(fs::exists(folder.path() / "missing"));
}

TEST(WriteFileAtomically, AFailedReplaceLeavesNoTemporaryFile) {
    const TemporaryFolder folder;
    // A folder at the target path makes the final step of the write fail after the data was
    // written elsewhere; the listing must then hold only that folder.
    fs::create_directory(folder.path() / "file");
    EXPECT_FALSE(writeFileAtomically(folder.path() / "file", "new"));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"file"});
}

// The guard from "home": what is written below it belongs to uid 501, and nothing outside it or
// reached through a link is written.
TEST(WriteFileAtomically, UnderAGuardOnlyTheFolderBelowFromIsWritten) {
    const struct {
        const char* name;
        const char* from;
        const char* file;
        const char* reached; // where the data would land if the guard let it through
        bool written;
    } cases[] = {
        {"right inside from", "home", "home/file", "home/file", true},
        {"in a folder below", "home", "home/sub/file", "home/sub/file", true},
        {"outside from", "home", "other/file", "other/file", false},
        {"climbing out with ..", "home", "home/sub/../../other/file", "other/file", false},
        {"from itself a link", "link-to-home", "link-to-home/file", "home/file", false},
        {"a link on the way", "home", "home/link-to-other/file", "other/file", false},
    };
    // Each case gets a fresh tree: home/sub, other, link-to-home pointing at home, and
    // home/link-to-other pointing at other.
    for (const auto& [name, from, file, reached, written] : cases) {
        SCOPED_TRACE(name);
        const TemporaryFolder folder;
        const auto& root = folder.path();
        fs::create_directories(root / "home/sub");
        fs::create_directories(root / "other");
        fs::create_directory_symlink(root / "home", root / "link-to-home");
        fs::create_directory_symlink(root / "other", root / "home/link-to-other");

        // The guard names root/from as the only tree that may be written and 501:20 as the owner
        // of what is written there.
        const auto result = writeFileAtomically(
            root / file, "new", AtomicWrite{.replaceExisting = true, .mode = std::nullopt},
            WriteGuard{root / from, 501, 20});
        // The error text is streamed only on failure, to explain an unexpected refusal.
        EXPECT_EQ(result.hasValue(), written) << (result ? "" : result.error().message);
        // Checking where the data would land, not the path given, shows e.g. for "a link on the
        // way" that nothing reached other/file through the link.
        EXPECT_EQ(fs::exists(root / reached), written);
        if (written) {
            EXPECT_EQ(statOf(root / reached).st_uid, 501u);
            EXPECT_EQ(statOf(root / reached).st_gid, 20u);
        }
    }
}

// A given mode wins over both the umask, under which a new file would get 0600, and the 0666 of a
// file that was there.
TEST(WriteFileAtomically, AModeGivenIsTheFilesWhateverWasThere) {
    const ScopedUmask scoped(077);
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed);
        const TemporaryFolder folder;
        const auto file = folder.path() / "file";
        if (existed) {
            writeFile(file, "old");
            fs::permissions(file, fs::perms(0666));
        }
        ASSERT_TRUE(
            writeFileAtomically(file, "new", {.replaceExisting = true, .mode = mode_t{0644}}));
        EXPECT_EQ(modeOf(file), 0644u);
    }
}

TEST(ReadFile, AFileOverTheLimitIsRefusedUnread) {
    const TemporaryFolder folder;
    const auto file = folder.path() / "file";
    writeFile(file, "0123456789");
    const struct {
        std::size_t limit;
        bool read;
    } cases[] = {{10, true}, {9, false}, {0, false}, {FileRead{}.maxBytes, true}};
    for (const auto& [limit, read] : cases) {
        SCOPED_TRACE(limit);
        const auto data = readFile(file, {.guard = std::nullopt, .maxBytes = limit});
        ASSERT_EQ(data.hasValue(), read);
        if (!read) {
            // The cause names the limit, e.g. limit 9 gives "it is larger than 9 bytes", with
            // EFBIG as the code.
            EXPECT_EQ(data.error().code, EFBIG);
            EXPECT_EQ(data.error().cause, "it is larger than " + std::to_string(limit) + " bytes");
        }
    }
    // A file without an end stops at the limit too.
    const auto endless =
        readFile(fs::path("/dev/zero"), {.guard = std::nullopt, .maxBytes = 1 << 20});
    // /dev/zero never ends, so the read must stop once more than 1 MiB (1 << 20) has come, failing
    // with EFBIG instead of reading forever.
    ASSERT_FALSE(endless);
    EXPECT_EQ(endless.error().code, EFBIG);
}

TEST(ReadFile, MessagesNameTheFileAsTheCallerDoes) {
    const TemporaryFolder folder;
    // FilePath pairs the host path that is opened with the path the caller names; the message uses
    // the second, while the cause and code come from the failed open.
    const auto missing = readFile(FilePath{folder.path() / "missing", "/Users/alice/missing"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message,
              "cannot open /Users/alice/missing: No such file or directory");
    EXPECT_EQ(missing.error().cause, "No such file or directory");
    EXPECT_EQ(missing.error().code, ENOENT);
}

// Alice (501) may plant a hard link to any file she can see, or leave one of another user's:
// root, writing for her, uses only her own regular files with one link, or root's.
TEST(ReadFile, UnderAGuardOnlyTheUsersOwnSingleLinkedFileIsRead) {
    // Handing files to uid 777 or to root needs root privileges.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of other owners need root";
    }
    const struct {
        const char* name;
        uid_t owner;
        bool hardLinked;
        std::optional<std::string> refusal;
    } cases[] = {
        {"alice's file", 501, false, std::nullopt},
        {"root's file", 0, false, std::nullopt},
        {"another user's file", 777, false, "it belongs to another user"},
        {"a hard link to root's file", 0, true, "it has more than one link"},
    };
    for (const auto& [name, owner, hardLinked, refusal] : cases) {
        SCOPED_TRACE(name);
        const TemporaryFolder folder;
        const auto home = folder.path() / "home";
        fs::create_directories(home);
        const auto file = home / "file";
        const auto secret = folder.path() / "secret";
        // In the hard-linked case the content lives in secret outside home and file is a second
        // link to it, giving file a link count of 2.
        writeFile(hardLinked ? secret : file, "content");
        if (hardLinked) {
            fs::create_hard_link(secret, file);
        }
        // chown sets both uid and gid to the case's owner number.
        ASSERT_EQ(::chown(file.c_str(), owner, owner), 0);
        const WriteGuard guard{home, 501, 20};
        // The same guard goes to the read, the write and the lock, so each of the three must
        // accept or refuse for the same cause.
        const auto data = readFile(file, {.guard = guard, .maxBytes = FileRead{}.maxBytes});
        const auto written = writeFileAtomically(
            file, "new", {.replaceExisting = true, .mode = std::nullopt}, guard);
        const auto lock = FileLock::acquire(file, guard);
        EXPECT_EQ(data.hasValue(), !refusal);
        EXPECT_EQ(written.hasValue(), !refusal);
        EXPECT_EQ(lock.hasValue(), !refusal);
        if (refusal) {
            EXPECT_EQ(data.error().cause, *refusal);
            EXPECT_EQ(written.error().cause, *refusal);
            EXPECT_EQ(lock.error().cause, *refusal);
            // After a refusal the file still holds its first content, showing the refused write
            // changed nothing.
            EXPECT_EQ(readText(file), "content");
        }
    }
}

// The user swaps the folder for a link after root's walk reached it: what root does next stays
// in the folder the walk reached, and a new walk refuses the link.
// A pipe has no length to size the read by: what it gives is read whole, up to the limit.
TEST(ReadFile, AFileWithoutALengthIsReadWholeUpToTheLimit) {
    const TemporaryFolder folder;
    const auto pipe = folder.path() / "pipe";
    // A FIFO reports no size, so the read cannot be sized in advance and must read until the
    // writer closes.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string content(10'000, 'x');
    // A limit equal to the content's size reads it whole; one byte less must refuse it.
    for (const std::size_t limit : {content.size(), content.size() - 1}) {
        SCOPED_TRACE(limit);
        // Opening a FIFO for writing blocks until a reader opens it, so the writer runs on its own
        // thread while readFile opens the read end.
        std::thread writer([&] { writeFile(pipe, content); });
        const auto data = readFile(pipe, {.guard = std::nullopt, .maxBytes = limit});
        // Joined before any ASSERT can return, because a still-joinable std::thread's destructor
        // calls std::terminate.
        writer.join();
        if (limit == content.size()) {
            ASSERT_TRUE(data) << data.error().message;
            EXPECT_EQ(*data, content);
        } else {
            ASSERT_FALSE(data);
            EXPECT_EQ(data.error().code, EFBIG);
        }
    }
}

// Every clean-up lists the whole folder, however many entries it holds and however often the
// folder's handle has been listed before.
TEST(Folder, EachCleanUpRemovesEveryStaleTemporary) {
    const TemporaryFolder folder;
    std::vector<std::string> kept{"file"};
    // 300 extra entries plus "file" make a folder far larger than the two stale names, so a
    // clean-up must go through many entries.
    for (int i = 0; i < 300; ++i) {
        kept.push_back("other-" + std::to_string(1000 + i));
    }
    for (const auto& name : kept) {
        writeFile(folder.path() / name, "");
    }
    std::ranges::sort(kept);
    // One handle is opened before the loop and reused, so the second clean-up lists a handle that
    // was already listed once.
    const auto opened = Folder::open(folder.path(), std::nullopt);
    ASSERT_TRUE(opened) << opened.error().message;
    for (const auto* stale : {".file.1.tmp", ".file.2.tmp"}) {
        SCOPED_TRACE(stale);
        writeFile(folder.path() / stale, "");
        // Each ".file.N.tmp" is named after "file" and must go, while "file" itself and every
        // "other-" entry stay.
        opened->removeStaleTemporaries("file");
        EXPECT_EQ(namesIn(folder.path()), kept);
    }
}

TEST(Folder, ALinkPlantedAfterTheWalkIsNeverWrittenThrough) {
    const TemporaryFolder folder;
    const auto& root = folder.path();
    fs::create_directories(root / "home/Library/Preferences");
    fs::create_directories(root / "root-only");
    writeFile(root / "home/Library/Preferences/file", "old");
    const WriteGuard guard{root / "home", 501, 20};
    // Opened through the guard while the path still leads to the real folder.
    const auto opened = Folder::open(root / "home/Library/Preferences", guard);
    ASSERT_TRUE(opened) << opened.error().message;

    // The folder is moved away and a link to root-only takes its path, after the handle was
    // already held.
    fs::rename(root / "home/Library/Preferences", root / "home/Library/Moved");
    fs::create_directory_symlink(root / "root-only", root / "home/Library/Preferences");
    // Lock, read and write all go through the held handle, not through the path that now holds a
    // link.
    ASSERT_TRUE(opened->lock("file.lock"));
    const auto read = opened->read("file");
    ASSERT_TRUE(opened->writeAtomically("file", "new"));

    // On failure the error text is compared, so a refusal shows its message in the test output.
    EXPECT_EQ(read.hasValue() ? *read : read.error().message, "old");
    EXPECT_EQ(readText(root / "home/Library/Moved/file"), "new");
    // The lock file and the new content both land in the moved folder, with no temporary left
    // beside them.
    EXPECT_EQ(namesIn(root / "home/Library/Moved"),
              (std::vector<std::string>{"file", "file.lock"}));
    EXPECT_TRUE(namesIn(root / "root-only").empty());
    // A fresh open by the path meets the link and is refused under the guard.
    EXPECT_FALSE(Folder::open(root / "home/Library/Preferences", guard));
}

// A helper process holds the lock, as a user's own process could for ever.
TEST(FileLock, TheWaitForALockAnotherProcessHoldsEnds) {
    const TemporaryFolder folder;
    const auto lockFile = folder.path() / "file.lock";
    writeFile(lockFile, "");
    // The pipe lets the parent wait until the child holds the lock before it starts timing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child takes an exclusive flock on its own open file and pauses to hold it until killed;
    // _exit skips the parent's exit handlers and test teardown in the child.
    if (holder == 0) {
        const int fd = ::open(lockFile.c_str(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        [[maybe_unused]] const auto told = ::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    // Blocks until the child has written its one byte, i.e. holds the lock.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);

    const auto start = std::chrono::steady_clock::now();
    // Elapsed time of at least the 300 ms limit shows the acquire kept trying for the whole wait
    // before giving up.
    const auto locked = FileLock::acquire(lockFile, std::nullopt, std::chrono::milliseconds(300));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().code, EWOULDBLOCK);
    EXPECT_EQ(locked.error().cause, "it is locked by another process");

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The holder was killed and reaped, which released its lock, so the same acquire now succeeds.
    EXPECT_TRUE(FileLock::acquire(lockFile, std::nullopt, std::chrono::milliseconds(300)));
}

} // namespace
} // namespace veltrane::platform
