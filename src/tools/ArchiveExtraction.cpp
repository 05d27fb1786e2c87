/*
 * Extracts a zip archive, through the libzip functions ZipLibrary provides, into an already opened
 * folder, and can also read one archive file into memory. openArchive first describes every entry,
 * and refuses the whole archive if any name would leave the destination or any entry is neither a
 * file nor a folder. Extraction then creates each entry relative to folder descriptors, opening
 * every path part without following links. It records folder modes, which finish applies only
 * after all files are written. The first failing entry stops the work with its ExtractionStatus.
 */
#include "tools/ArchiveExtraction.hpp"

#include "platform/FileDescriptor.hpp"
#include "tools/ZipLibrary.hpp"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace veltrane::tools {
namespace {

using Archive = std::unique_ptr<zip_t, decltype(ZipLibrary::discard)>;
using EntryReader = std::unique_ptr<zip_file_t, decltype(ZipLibrary::fclose)>;

struct Entry {
    zip_uint64_t index = 0;
    std::vector<std::string> parts; // the path below the destination, never empty
    bool folder = false;
    std::optional<mode_t> mode; // none: the archive does not say
    bool encrypted = false;
};

// The entry's path as parts, or none when it would leave the destination.
std::optional<std::vector<std::string>> pathParts(std::string_view name) {
    if (name.starts_with('/')) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    while (!name.empty()) {
        const auto end = name.find('/');
        const auto part = name.substr(0, end);
        if (part == "..") {
            return std::nullopt;
        }
        // Empty and "." parts are dropped, so "a//./b/" gives "a" and "b"; a name made only of
        // such parts gives no parts.
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        name = end == std::string_view::npos ? std::string_view() : name.substr(end + 1);
    }
    return parts;
}

std::optional<Entry> describe(const ZipLibrary& zip, zip_t* archive, zip_uint64_t index) {
    const char* name = zip.get_name(archive, index, ZIP_FL_ENC_RAW);
    zip_stat_t stat;
    zip.stat_init(&stat);
    if (name == nullptr || zip.stat_index(archive, index, 0, &stat) != 0) {
        return std::nullopt;
    }
    auto parts = pathParts(name);
    if (!parts) {
        return std::nullopt;
    }
    // A name ending in '/' marks a folder. Encryption counts only when the stat reports a method
    // other than none.
    Entry entry{index, std::move(*parts), std::string_view(name).ends_with('/'), std::nullopt,
                (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
                    stat.encryption_method != ZIP_EM_NONE};
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip.file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX) {
        // For Unix-made entries, the upper 16 bits hold st_mode; for example, 0x81A40000 gives
        // 0100644, a regular file with mode 0644.
        const auto mode = static_cast<mode_t>(attributes >> 16);
        switch (mode & S_IFMT) {
        case S_IFDIR:
            entry.folder = true;
            [[fallthrough]];
        case S_IFREG:
            entry.mode = mode & 0777;
            break;
        // No file type is given, so the trailing '/' alone decides whether this is a folder.
        case 0:
            break;
        default: // links, pipes, devices
            // Returning none here makes openArchive refuse the whole archive, not just this entry.
            return std::nullopt;
        }
    }
    return entry;
}

// Data decrypted with the wrong key fails its check, or does not even decompress; the same in
// data that was never encrypted is damage.
ExtractionStatus readFailure(const Entry& entry, int error) {
    const bool badData =
        error == ZIP_ER_CRC || error == ZIP_ER_COMPRESSED_DATA || error == ZIP_ER_ZLIB;
    if (error == ZIP_ER_WRONGPASSWD || (entry.encrypted && badData)) {
        return ExtractionStatus::WrongPassword;
    }
    return ExtractionStatus::Damaged;
}

// Opens the entry for reading into `reader`; otherwise says why it does not open.
ExtractionStatus openEntry(const ZipLibrary& zip, zip_t* archive, const Entry& entry,
                           const std::string& password, EntryReader& reader) {
    // An empty password is passed as null, so an encrypted entry reports ZIP_ER_NOPASSWD, which
    // maps to WrongPassword.
    reader.reset(zip.fopen_index_encrypted(archive, entry.index, 0,
                                           password.empty() ? nullptr : password.c_str()));
    if (!reader) {
        const int error = zip.error_code_zip(zip.get_error(archive));
        return error == ZIP_ER_WRONGPASSWD || error == ZIP_ER_NOPASSWD
                   ? ExtractionStatus::WrongPassword
                   : ExtractionStatus::Damaged;
    }
    return ExtractionStatus::Extracted;
}

// Reads the opened entry to its end, handing each piece to `take`, which says false when it
// cannot keep it.
ExtractionStatus readEntry(const ZipLibrary& zip, const Entry& entry, zip_file_t* reader,
                           const std::function<bool(const char*, std::size_t)>& take) {
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip.fread(reader, buffer, sizeof buffer);
        if (n < 0) {
            return readFailure(entry, zip.error_code_zip(zip.file_get_error(reader)));
        }
        // A read of zero bytes marks the end of the entry's data.
        if (n == 0) {
            return ExtractionStatus::Extracted;
        }
        if (!take(buffer, static_cast<std::size_t>(n))) {
            return ExtractionStatus::CannotWrite;
        }
    }
}

class Extraction {
public:
    Extraction(const ZipLibrary& zip, zip_t* archive, const std::string& password,
               platform::FileDescriptor destination)
        : zip_(zip), archive_(archive), password_(password), destination_(std::move(destination)) {}

    ExtractionStatus extract(const Entry& entry) {
        if (entry.folder) {
            auto folder = openFolder(entry.parts, entry.parts.size());
            if (folder.get() < 0) {
                return ExtractionStatus::CannotWrite;
            }
            // Assigned rather than try_emplace, so the archive's own mode replaces the 0755 that
            // openFolder recorded when it made the folder.
            folderModes_[entry.parts] = entry.mode.value_or(0755);
            return ExtractionStatus::Extracted;
        }
        // parts is never empty, so a file at the top has depth 0, which opens the destination
        // itself.
        auto parent = openFolder(entry.parts, entry.parts.size() - 1);
        if (parent.get() < 0) {
            return ExtractionStatus::CannotWrite;
        }
        return writeFile(entry, parent.get(), entry.parts.back());
    }

    // Folders get their modes last, so that a folder without write rights still took its files.
    void finish() {
        // A path sorts after its own prefix, so reverse order visits children before parents. A
        // parent that loses its search right is therefore changed only after its children were
        // reached through it.
        for (auto folder = folderModes_.rbegin(); folder != folderModes_.rend(); ++folder) {
            const auto opened = openFolder(folder->first, folder->first.size(), false);
            if (opened.get() >= 0) {
                ::fchmod(opened.get(), folder->second);
            }
        }
    }

private:
    // The folder of the first `depth` parts, made where missing; links are not followed.
    platform::FileDescriptor openFolder(const std::vector<std::string>& parts, std::size_t depth,
                                        bool creating = true) {
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        // Starting from a duplicate means replacing `folder` closes only the descriptors this call
        // opened, never destination_.
        platform::FileDescriptor folder(::dup(destination_.get()));
        for (std::size_t i = 0; i < depth && folder.get() >= 0; ++i) {
            platform::FileDescriptor next(::openat(folder.get(), parts[i].c_str(), flags));
            // Only a missing part is made. Any other failure, such as a link refused by
            // O_NOFOLLOW, leaves folder negative and ends the loop.
            if (next.get() < 0 && errno == ENOENT && creating &&
                ::mkdirat(folder.get(), parts[i].c_str(), 0700) == 0) {
                const std::vector<std::string> made(parts.begin(),
                                                    parts.begin() + static_cast<long>(i) + 1);
                folderModes_.try_emplace(made, 0755);
                next = platform::FileDescriptor(::openat(folder.get(), parts[i].c_str(), flags));
            }
            folder = std::move(next);
        }
        return folder;
    }

    ExtractionStatus writeFile(const Entry& entry, int parent, const std::string& name) {
        struct stat existing {};
        if (::fstatat(parent, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            // A file of an earlier extraction, or a link in its place, is replaced, not written
            // through; a folder stays.
            if (S_ISDIR(existing.st_mode) || ::unlinkat(parent, name.c_str(), 0) != 0) {
                return ExtractionStatus::CannotWrite;
            }
        }
        EntryReader reader(nullptr, zip_.fclose);
        // The entry is opened before the file is created, so a wrong password leaves no empty
        // file.
        if (const auto opened = openEntry(zip_, archive_, entry, password_, reader);
            opened != ExtractionStatus::Extracted) {
            return opened;
        }
        // O_EXCL with O_NOFOLLOW refuses anything placed at the name since the removal above; the
        // mode stays 0600 until fchmod below.
        platform::FileDescriptor file(::openat(
            parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.get() < 0) {
            return ExtractionStatus::CannotWrite;
        }
        const auto read = readEntry(zip_, entry, reader.get(), [&](const char* data, auto size) {
            return writeAll(file.get(), data, size);
        });
        if (read != ExtractionStatus::Extracted) {
            return read;
        }
        // The mode is set through the descriptor after writing, so a read-only mode does not block
        // the writes.
        if (::fchmod(file.get(), entry.mode.value_or(0644)) != 0) {
            return ExtractionStatus::CannotWrite;
        }
        return ExtractionStatus::Extracted;
    }

    static bool writeAll(int fd, const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A write of 0 bytes counts as failure, so the loop cannot spin forever.
            if (n <= 0) {
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    const ZipLibrary& zip_;
    zip_t* archive_;
    // Only a reference is kept, so the caller's password must outlive the Extraction.
    const std::string& password_;
    platform::FileDescriptor destination_;
    std::map<std::vector<std::string>, mode_t> folderModes_;
};

// An archive opened and its entries checked, or why it cannot be used.
struct ListedArchive {
    explicit ListedArchive(const ZipLibrary& zip) : opened(nullptr, zip.discard) {}
    Archive opened;
    std::vector<Entry> entries;
    ExtractionStatus status = ExtractionStatus::Extracted;
};

ListedArchive openArchive(const ZipLibrary& zip, const std::filesystem::path& archive) {
    ListedArchive listed(zip);
    int error = 0;
    listed.opened.reset(zip.open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!listed.opened) {
        // A missing, unopenable, unreadable or non-zip file is Unreadable; any other error, such
        // as a failed consistency check, is Damaged.
        listed.status = error == ZIP_ER_NOENT || error == ZIP_ER_OPEN || error == ZIP_ER_READ ||
                                error == ZIP_ER_NOZIP
                            ? ExtractionStatus::Unreadable
                            : ExtractionStatus::Damaged;
        return listed;
    }
    const zip_int64_t count = zip.get_num_entries(listed.opened.get(), 0);
    if (count < 0) {
        listed.status = ExtractionStatus::Damaged;
        return listed;
    }
    // Every entry is checked before anything is written, so a rejected entry leaves the
    // destination untouched.
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        auto entry = describe(zip, listed.opened.get(), index);
        if (!entry) {
            listed.status = ExtractionStatus::RejectedEntry;
            return listed;
        }
        // An entry like "./" names the destination itself and is skipped.
        if (!entry->parts.empty()) {
            listed.entries.push_back(std::move(*entry));
        }
    }
    return listed;
}

} // namespace

ExtractionStatus extractArchive(const std::filesystem::path& archive,
                                const platform::Folder& destination, const std::string& password) {
    const auto& loaded = zipLibrary();
    if (!loaded) {
        return ExtractionStatus::Unreadable; // without libzip no archive can be read
    }
    const ZipLibrary& zip = *loaded;
    const auto listed = openArchive(zip, archive);
    if (listed.status != ExtractionStatus::Extracted) {
        return listed.status;
    }
    platform::FileDescriptor folder(::fcntl(destination.descriptor(), F_DUPFD_CLOEXEC, 0));
    if (folder.get() < 0) {
        return ExtractionStatus::CannotWrite;
    }
    Extraction extraction(zip, listed.opened.get(), password, std::move(folder));
    for (const auto& entry : listed.entries) {
        // On failure, entries already written stay and finish is skipped, so folders made so far
        // keep mode 0700.
        if (const auto status = extraction.extract(entry); status != ExtractionStatus::Extracted) {
            return status;
        }
    }
    extraction.finish();
    return ExtractionStatus::Extracted;
}

std::optional<std::string> readArchiveFile(const std::filesystem::path& archive,
                                           const std::filesystem::path& file,
                                           const std::string& password) {
    const auto& loaded = zipLibrary();
    if (!loaded) {
        return std::nullopt;
    }
    const auto listed = openArchive(*loaded, archive);
    // The wanted path goes through the same pathParts as entry names, so "a/./b" finds "a/b", and
    // a path with ".." finds nothing.
    const auto wanted = pathParts(file.generic_string());
    if (listed.status != ExtractionStatus::Extracted || !wanted) {
        return std::nullopt;
    }
    for (const auto& entry : listed.entries) {
        if (entry.folder || entry.parts != *wanted) {
            continue;
        }
        EntryReader reader(nullptr, loaded->fclose);
        std::string content;
        const auto take = [&content](const char* data, std::size_t size) {
            content.append(data, size);
            return true;
        };
        // Any open or read failure, a wrong password included, gives none, the same as a missing
        // file.
        if (openEntry(*loaded, listed.opened.get(), entry, password, reader) !=
                ExtractionStatus::Extracted ||
            readEntry(*loaded, entry, reader.get(), take) != ExtractionStatus::Extracted) {
            return std::nullopt;
        }
        return content;
    }
    return std::nullopt;
}

} // namespace veltrane::tools
