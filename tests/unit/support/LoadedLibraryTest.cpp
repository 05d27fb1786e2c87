/*
 * Checks that LoadedLibrary's read-only ranges cover the libraries it opened and what they pulled
 * in, but not the rest of the process. Functions and data from ICU, and a function from a library
 * libcurl brings along, must fall inside a range. malloc and the test's own code must not.
 */
#include "support/LoadedLibrary.hpp"

#include "support/IcuLibrary.hpp"

#include <cstdint>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace veltrane {
namespace {

bool isInReadOnlyRanges(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (const auto& range : LoadedLibrary::readOnlyRanges()) {
        const auto begin = reinterpret_cast<std::uintptr_t>(range.begin);
        // Comparing the offset from begin against the length avoids computing begin plus length,
        // which could overflow near the top of the address space.
        if (at >= begin && at - begin < range.length) {
            return true;
        }
    }
    return false;
}

// A symbol of a library already in the process, without loading it.
void* loadedSymbol(const char* library, const char* name) {
    // With RTLD_NOLOAD, dlopen returns a handle only if the library is already mapped, so null
    // means it was never brought in.
    void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    return handle == nullptr ? nullptr : ::dlsym(handle, name);
}

TEST(LoadedLibrary, ReadOnlyRangesCoverTheLibrariesOpenedAndWhatTheyBroughtOnly) {
    const auto& loaded = icuLibrary();
    ASSERT_TRUE(loaded) << loaded.error().message;
    const auto& icu = *loaded;
    EXPECT_TRUE(isInReadOnlyRanges(reinterpret_cast<const void*>(icu.ucalOpen)));
    EXPECT_TRUE(isInReadOnlyRanges(reinterpret_cast<const void*>(icu.uErrorName)));
    const auto* tables =
        loadedSymbol("libicudata.so." U_ICU_VERSION_SHORT, "icudt" U_ICU_VERSION_SHORT "_dat");
    ASSERT_NE(tables, nullptr);
    EXPECT_TRUE(isInReadOnlyRanges(tables));

    ASSERT_TRUE(LoadedLibrary::open("libcurl.so.4"));
    const auto* broughtByCurl = loadedSymbol("libnghttp2.so.14", "nghttp2_version");
    ASSERT_NE(broughtByCurl, nullptr);
    EXPECT_TRUE(isInReadOnlyRanges(broughtByCurl));

    EXPECT_FALSE(isInReadOnlyRanges(::dlsym(RTLD_DEFAULT, "malloc")));
    EXPECT_FALSE(isInReadOnlyRanges(reinterpret_cast<const void*>(&isInReadOnlyRanges)));
}

} // namespace
} // namespace veltrane
