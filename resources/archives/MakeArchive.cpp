// Builds one of the bundle's password-protected archives:
//   veltrane-make-archive ARCHIVE PASSWORD-FILE FOLDER NAME...
// packs FOLDER/NAME (files and folders below it) under the names NAME/..., encrypted with the pass
// phrase that PASSWORD-FILE holds, so that it never appears on a command line. Files with an
// execute bit become 0755, others 0644, folders 0755, whatever the checkout's umask.
#include "ArchiveWriter.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using veltrane::archives::ArchiveEntry;
namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void collect(const fs::path& path, const std::string& name, std::vector<ArchiveEntry>& entries) {
    const auto status = fs::symlink_status(path);
    if (fs::is_directory(status)) {
        entries.push_back({name + "/", "", 0755, ArchiveEntry::Kind::Folder});
        std::vector<fs::path> children;
        for (const auto& child : fs::directory_iterator(path)) {
            children.push_back(child.path());
        }
        std::ranges::sort(children);
        for (const auto& child : children) {
            collect(child, name + "/" + child.filename().string(), entries);
        }
    } else if (fs::is_regular_file(status)) {
        const bool executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
        entries.push_back({name, readAll(path), executable ? 0755u : 0644u});
    } else {
        throw std::runtime_error(path.string() + " is neither a file nor a folder");
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "usage: veltrane-make-archive ARCHIVE PASSWORD-FILE FOLDER NAME...\n";
        return 2;
    }
    try {
        auto password = readAll(argv[2]);
        while (!password.empty() && (password.back() == '\n' || password.back() == '\r')) {
            password.pop_back();
        }
        if (password.empty()) {
            std::cerr << "veltrane-make-archive: the pass phrase is empty\n";
            return 1;
        }
        std::vector<ArchiveEntry> entries;
        for (int i = 4; i < argc; ++i) {
            collect(fs::path(argv[3]) / argv[i], argv[i], entries);
        }
        const auto written = veltrane::archives::writeArchive(argv[1], entries, password);
        if (!written) {
            std::cerr << "veltrane-make-archive: " << written.error().message << '\n';
            return 1;
        }
    } catch (const std::exception& error) {
        std::cerr << "veltrane-make-archive: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
