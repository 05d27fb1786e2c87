#include "tools/ArchiveExtraction.hpp"

#include "ArchiveWriter.hpp"
#include "ToolFixture.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace veltrane::tools {
namespace {

using archives::ArchiveEntry;
using testing::modeOf;
using testing::readText;
using testing::TemporaryFolder;
using testing::writeFile;
using Kind = ArchiveEntry::Kind;

const std::string password = "correct horse battery staple";

class ArchiveExtractionTest : public ::testing::Test {
protected:
    std::filesystem::path archive(const std::vector<ArchiveEntry>& entries,
                                  const std::string& with = password) {
        const auto path = folder.path() / "archive.zip";
        EXPECT_TRUE(archives::writeArchive(path, entries, with));
        return path;
    }

    // Extracts into `out`, made first when missing, through the folder opened as the tools open
    // theirs.
    ExtractionStatus extractInto(const std::filesystem::path& zip, const std::string& with) {
        std::filesystem::create_directories(out);
        const auto opened = platform::Folder::open(out);
        EXPECT_TRUE(opened) << out;
        return opened ? extractArchive(zip, *opened, with) : ExtractionStatus::CannotWrite;
    }

    TemporaryFolder folder;
    std::filesystem::path out = folder.path() / "out";
};

TEST_F(ArchiveExtractionTest, RestoresFilesFoldersAndTheirModesMaskedToPermissionBits) {
    const auto zip = archive({{"Scripts/", "", 0750, Kind::Folder},
                              {"Scripts/run.sh", "#!/bin/sh\necho hi\n", 04755},
                              {"Scripts/Deep/notes.txt", "notes", 0600},
                              {"top.txt", std::string(200000, 'x'), 0644}});
    const auto umask = ::umask(0777);
    const auto status = extractInto(zip, password);
    ::umask(umask);
    ASSERT_EQ(status, ExtractionStatus::Extracted);
    EXPECT_EQ(readText(out / "Scripts/run.sh"), "#!/bin/sh\necho hi\n");
    EXPECT_EQ(readText(out / "top.txt"), std::string(200000, 'x'));
    EXPECT_EQ(modeOf(out / "Scripts"), 0750u);
    EXPECT_EQ(modeOf(out / "Scripts/run.sh"), 0755u);
    EXPECT_EQ(modeOf(out / "Scripts/Deep"), 0755u) << "a folder the archive only implies";
    EXPECT_EQ(modeOf(out / "Scripts/Deep/notes.txt"), 0600u);
}

TEST_F(ArchiveExtractionTest, ReplacesAnEarlierExtractionAndLinksInTheWayWithoutFollowingThem) {
    const auto zip = archive({{"a.sh", "new", 0755}, {"b.txt", "new b", 0644}});
    writeFile(out / "a.sh", "old");
    ::chmod((out / "a.sh").c_str(), 0444);
    writeFile(folder.path() / "elsewhere", "untouched");
    std::filesystem::create_symlink(folder.path() / "elsewhere", out / "b.txt");

    ASSERT_EQ(extractInto(zip, password), ExtractionStatus::Extracted);
    EXPECT_EQ(readText(out / "a.sh"), "new");
    EXPECT_EQ(modeOf(out / "a.sh"), 0755u);
    EXPECT_FALSE(std::filesystem::is_symlink(out / "b.txt"));
    EXPECT_EQ(readText(folder.path() / "elsewhere"), "untouched");
}

TEST_F(ArchiveExtractionTest, ReportsEachFailureWithUnzipsExitCode) {
    struct Case {
        const char* name;
        std::vector<ArchiveEntry> entries;
        std::string given;
        ExtractionStatus expected;
    };
    const std::vector<Case> cases = {
        {"the wrong password", {{"a.txt", "a", 0644}}, "wrong", ExtractionStatus::WrongPassword},
        {"no password for an encrypted file",
         {{"a.txt", "a", 0644}},
         "",
         ExtractionStatus::WrongPassword},
        {"an absolute path", {{"/etc/evil", "x", 0644}}, password, ExtractionStatus::RejectedEntry},
        {"a parent folder", {{"../evil", "x", 0644}}, password, ExtractionStatus::RejectedEntry},
        {"a parent folder deeper down",
         {{"a/b/../../../evil", "x", 0644}},
         password,
         ExtractionStatus::RejectedEntry},
        {"a link, even with harmless files before it",
         {{"fine.txt", "fine", 0644}, {"link", "/etc/passwd", 0777, Kind::Link}},
         password,
         ExtractionStatus::RejectedEntry},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto zip = archive(row.entries);
        std::filesystem::remove_all(out);
        EXPECT_EQ(extractInto(zip, row.given), row.expected);
        if (row.expected == ExtractionStatus::RejectedEntry) {
            EXPECT_FALSE(std::filesystem::exists(out / "fine.txt")) << "nothing is written";
            EXPECT_FALSE(std::filesystem::exists(folder.path() / "evil"));
        }
    }
}

TEST_F(ArchiveExtractionTest, TellsAMissingOrForeignFileFromADamagedArchive) {
    EXPECT_EQ(extractInto(folder.path() / "missing.zip", password), ExtractionStatus::Unreadable);
    writeFile(folder.path() / "text.zip", "not an archive at all");
    EXPECT_EQ(extractInto(folder.path() / "text.zip", password), ExtractionStatus::Unreadable);

    const std::string content(4096, 'q');
    const auto zip = archive({{"a.txt", content, 0644}}, "");
    auto bytes = readText(zip);
    const auto data = bytes.find("PK\x03\x04") + 30 + 5; // inside the first entry's data
    bytes[data] = static_cast<char>(bytes[data] ^ 0x55);
    writeFile(zip, bytes);
    EXPECT_EQ(extractInto(zip, ""), ExtractionStatus::Damaged);
}

TEST_F(ArchiveExtractionTest, ADestinationThatRefusesAFolderCannotBeWritten) {
    const auto zip = archive({{"Scripts/run.sh", "x", 0755}});
    writeFile(out / "Scripts", "a file where the archive wants a folder");
    EXPECT_EQ(extractInto(zip, password), ExtractionStatus::CannotWrite);

    std::filesystem::remove(out / "Scripts");
    std::filesystem::create_directory(folder.path() / "elsewhere");
    std::filesystem::create_directory_symlink(folder.path() / "elsewhere", out / "Scripts");
    EXPECT_EQ(extractInto(zip, password), ExtractionStatus::CannotWrite);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "elsewhere"));
}

TEST_F(ArchiveExtractionTest, ReadsOneFileByItsPathInsideTheArchive) {
    const auto zip = archive({{"Tools/", "", 0755, Kind::Folder},
                              {"Tools/Deep/run.sh", "#!/bin/sh\n", 0755},
                              {"Tools/empty", "", 0644}});
    EXPECT_EQ(readArchiveFile(zip, "Tools/Deep/run.sh", password), "#!/bin/sh\n");
    EXPECT_EQ(readArchiveFile(zip, "Tools/empty", password), "");
    EXPECT_EQ(readArchiveFile(zip, "Tools", password), std::nullopt) << "a folder";
    EXPECT_EQ(readArchiveFile(zip, "Tools/missing", password), std::nullopt);
    EXPECT_EQ(readArchiveFile(zip, "Tools/Deep/run.sh", "another password"), std::nullopt);
}

} // namespace
} // namespace veltrane::tools
