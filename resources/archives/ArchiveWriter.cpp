#include "ArchiveWriter.hpp"

#include <sys/stat.h>
#include <zip.h>

namespace veltrane::archives {
namespace {

Error archiveError(zip_t* archive, const std::string& what) {
    const std::string message = what + ": " + zip_strerror(archive);
    zip_discard(archive);
    return Error{message};
}

mode_t typeBits(ArchiveEntry::Kind kind) {
    switch (kind) {
    case ArchiveEntry::Kind::Folder:
        return S_IFDIR;
    case ArchiveEntry::Kind::Link:
        return S_IFLNK;
    case ArchiveEntry::Kind::File:
        return S_IFREG;
    }
    return S_IFREG;
}

} // namespace

Expected<Done> writeArchive(const std::filesystem::path& path,
                            const std::vector<ArchiveEntry>& entries, const std::string& password) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        return Error{"cannot create " + path.string()};
    }
    for (const auto& entry : entries) {
        zip_int64_t index = -1;
        if (entry.kind == ArchiveEntry::Kind::Folder) {
            index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source =
                zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            index = source == nullptr
                        ? -1
                        : zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0 && source != nullptr) {
                zip_source_free(source);
            }
        }
        if (index < 0) {
            return archiveError(archive, "cannot add " + entry.name);
        }
        const auto at = static_cast<zip_uint64_t>(index);
        const auto attributes =
            static_cast<zip_uint32_t>(typeBits(entry.kind) | (entry.mode & 07777)) << 16;
        if (zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, attributes) != 0) {
            return archiveError(archive, "cannot set the mode of " + entry.name);
        }
        if (!password.empty() && entry.kind != ArchiveEntry::Kind::Folder &&
            zip_file_set_encryption(archive, at, ZIP_EM_AES_256, password.c_str()) != 0) {
            return archiveError(archive, "cannot encrypt " + entry.name);
        }
    }
    if (zip_close(archive) != 0) {
        return archiveError(archive, "cannot write " + path.string());
    }
    return Done{};
}

} // namespace veltrane::archives
