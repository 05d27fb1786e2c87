#include "platform/Files.hpp"

#include "testkit/TemporaryFolder.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace veltrane::platform {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::TemporaryFolder;
using testing::writeFile;

struct stat statOf(const fs::path& file) {
    struct stat result {};
    EXPECT_EQ(::lstat(file.c_str(), &result), 0) << file;
    return result;
}

mode_t modeOf(const fs::path& file) {
    return statOf(file).st_mode & 07777;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

TEST(WriteFileAtomically, ANewFileGetsTheModeThatThePlainWriteWouldGive) {
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{022, 0644}, {077, 0600}, {027, 0640}, {0, 0666}};
    for (const auto& [mask, mode] : cases) {
        SCOPED_TRACE(mask);
        const TemporaryFolder folder;
        const ScopedUmask scoped(mask);
        ASSERT_TRUE(writeFileAtomically(folder.path() / "file", "new"));
        EXPECT_EQ(modeOf(folder.path() / "file"), mode);
        EXPECT_EQ(readText(folder.path() / "file"), "new");
    }
}

TEST(WriteFileAtomically, AReplacedFileKeepsItsModeWhateverTheUmask) {
    const ScopedUmask scoped(077);
    for (const mode_t mode : {mode_t{0644}, mode_t{0600}, mode_t{0755}, mode_t{0444}}) {
        SCOPED_TRACE(mode);
        const TemporaryFolder folder;
        const auto file = folder.path() / "file";
        writeFile(file, "old");
        fs::permissions(file, static_cast<fs::perms>(mode));
        ASSERT_TRUE(writeFileAtomically(file, "new"));
        EXPECT_EQ(modeOf(file), mode);
        EXPECT_EQ(readText(file), "new");
    }
}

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
        const auto kind = fs::symlink_status(file).type();
        const auto content = fs::is_symlink(file) ? "" : readText(file);

        EXPECT_FALSE(writeFileAtomically(
            file, "new", AtomicWrite{.replaceExisting = false, .guard = std::nullopt}));
        EXPECT_EQ(fs::symlink_status(file).type(), kind);
        EXPECT_EQ(namesIn(folder.path()), before) << "no temporary file stays behind";
        if (kind == fs::file_type::regular) {
            EXPECT_EQ(readText(file), content);
        }
    }
    const TemporaryFolder folder;
    ASSERT_TRUE(writeFileAtomically(folder.path() / "file", "new",
                                    AtomicWrite{.replaceExisting = false, .guard = std::nullopt}));
    EXPECT_EQ(readText(folder.path() / "file"), "new");
}

TEST(WriteFileAtomically, AMissingFolderIsNotCreated) {
    const TemporaryFolder folder;
    EXPECT_FALSE(writeFileAtomically(folder.path() / "missing/deeper/file", "new"));
    EXPECT_FALSE(fs::exists(folder.path() / "missing"));
}

TEST(WriteFileAtomically, AFailedReplaceLeavesNoTemporaryFile) {
    const TemporaryFolder folder;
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
    for (const auto& [name, from, file, reached, written] : cases) {
        SCOPED_TRACE(name);
        const TemporaryFolder folder;
        const auto& root = folder.path();
        fs::create_directories(root / "home/sub");
        fs::create_directories(root / "other");
        fs::create_directory_symlink(root / "home", root / "link-to-home");
        fs::create_directory_symlink(root / "other", root / "home/link-to-other");

        const auto result = writeFileAtomically(
            root / file, "new",
            AtomicWrite{.replaceExisting = true, .guard = WriteGuard{root / from, 501, 20}});
        EXPECT_EQ(result.hasValue(), written) << (result ? "" : result.error().message);
        EXPECT_EQ(fs::exists(root / reached), written);
        if (written) {
            EXPECT_EQ(statOf(root / reached).st_uid, 501u);
            EXPECT_EQ(statOf(root / reached).st_gid, 20u);
        }
    }
}

} // namespace
} // namespace veltrane::platform
