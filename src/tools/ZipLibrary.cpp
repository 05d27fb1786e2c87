#include "tools/ZipLibrary.hpp"

#include "support/LoadedLibrary.hpp"

namespace veltrane::tools {
namespace {

Expected<ZipLibrary> load() {
    return loadFunctions<ZipLibrary>("libzip.so.4", [](LoadedLibrary& library, ZipLibrary& zip) {
        library.bind(zip.open, "zip_open");
        library.bind(zip.discard, "zip_discard");
        library.bind(zip.get_num_entries, "zip_get_num_entries");
        library.bind(zip.get_name, "zip_get_name");
        library.bind(zip.stat_init, "zip_stat_init");
        library.bind(zip.stat_index, "zip_stat_index");
        library.bind(zip.file_get_external_attributes, "zip_file_get_external_attributes");
        library.bind(zip.fopen_index_encrypted, "zip_fopen_index_encrypted");
        library.bind(zip.fread, "zip_fread");
        library.bind(zip.fclose, "zip_fclose");
        library.bind(zip.get_error, "zip_get_error");
        library.bind(zip.file_get_error, "zip_file_get_error");
        library.bind(zip.error_code_zip, "zip_error_code_zip");
    });
}

} // namespace

const Expected<ZipLibrary>& zipLibrary() {
    // Never destroyed, as the libraries loaded on first use are not.
    static const auto* const library = new Expected<ZipLibrary>(load());
    return *library;
}

} // namespace veltrane::tools
