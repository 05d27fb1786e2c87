#pragma once

#include "support/Expected.hpp"

#include <plist/plist.h>

namespace veltrane::plist {

// The libplist functions the binary reader calls. Only binary property lists need libplist, so
// it is loaded when the first one is read and a command that reads none starts without it.
struct PlistLibrary {
    decltype(&plist_from_bin) from_bin;
    decltype(&plist_free) free;
    decltype(&plist_get_node_type) get_node_type;
    decltype(&plist_get_bool_val) get_bool_val;
    decltype(&plist_get_real_val) get_real_val;
    decltype(&plist_get_uint_val) get_uint_val;
    decltype(&plist_get_data_ptr) get_data_ptr;
    decltype(&plist_get_string_ptr) get_string_ptr;
    decltype(&plist_array_get_size) array_get_size;
    decltype(&plist_array_new_iter) array_new_iter;
    decltype(&plist_array_next_item) array_next_item;
    decltype(&plist_dict_get_size) dict_get_size;
    decltype(&plist_dict_new_iter) dict_new_iter;
    decltype(&plist_dict_next_item) dict_next_item;
};

// libplist, loaded on the first call, from any thread; the same answer after that.
const Expected<PlistLibrary>& plistLibrary();

} // namespace veltrane::plist
