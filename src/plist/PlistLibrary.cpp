/*
 * Loads libplist at run time and binds the fourteen functions the binary reader calls into a
 * PlistLibrary. plistLibrary loads it on first call and then hands every caller that same result,
 * a load failure included.
 */
#include "plist/PlistLibrary.hpp"

#include "support/LoadedLibrary.hpp"

namespace veltrane::plist {
namespace {

Expected<PlistLibrary> load() {
    return loadFunctions<PlistLibrary>(
        "libplist-2.0.so.3", [](LoadedLibrary& library, PlistLibrary& plist) {
            library.bind(plist.from_bin, "plist_from_bin");
            library.bind(plist.free, "plist_free");
            library.bind(plist.get_node_type, "plist_get_node_type");
            library.bind(plist.get_bool_val, "plist_get_bool_val");
            library.bind(plist.get_real_val, "plist_get_real_val");
            library.bind(plist.get_uint_val, "plist_get_uint_val");
            library.bind(plist.get_data_ptr, "plist_get_data_ptr");
            library.bind(plist.get_string_ptr, "plist_get_string_ptr");
            library.bind(plist.array_get_size, "plist_array_get_size");
            library.bind(plist.array_new_iter, "plist_array_new_iter");
            library.bind(plist.array_next_item, "plist_array_next_item");
            library.bind(plist.dict_get_size, "plist_dict_get_size");
            library.bind(plist.dict_new_iter, "plist_dict_new_iter");
            library.bind(plist.dict_next_item, "plist_dict_next_item");
        });
}

} // namespace

const Expected<PlistLibrary>& plistLibrary() {
    // Never destroyed: a detached thread may still read a file while the process ends.
    static const auto* const library = new Expected<PlistLibrary>(load());
    return *library;
}

} // namespace veltrane::plist
