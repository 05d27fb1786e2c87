#pragma once

#include "support/Expected.hpp"

#include <zip.h>

namespace veltrane::tools {

// The libzip functions the archive extraction calls. libzip and the libraries it pulls in
// (OpenSSL's crypto among them) are loaded at the first extraction, so that the menu-bar agent,
// whose shared library holds the tools, does not carry them while no tool has used them.
struct ZipLibrary {
    decltype(&zip_open) open;
    decltype(&zip_discard) discard;
    decltype(&zip_get_num_entries) get_num_entries;
    decltype(&zip_get_name) get_name;
    decltype(&zip_stat_init) stat_init;
    decltype(&zip_stat_index) stat_index;
    decltype(&zip_file_get_external_attributes) file_get_external_attributes;
    decltype(&zip_fopen_index_encrypted) fopen_index_encrypted;
    decltype(&zip_fread) fread;
    decltype(&zip_fclose) fclose;
    decltype(&zip_get_error) get_error;
    decltype(&zip_file_get_error) file_get_error;
    decltype(&zip_error_code_zip) error_code_zip;
};

// libzip, loaded on the first call, from any thread; the same answer after that.
const Expected<ZipLibrary>& zipLibrary();

} // namespace veltrane::tools
