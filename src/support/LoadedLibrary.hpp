#pragma once

#include "support/Expected.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace veltrane {

// A shared library loaded at run time, for the libraries that the program loads only when it
// first needs them. Never unloaded: its functions are used until the process ends.
class LoadedLibrary {
public:
    // By its file name ("libcurl.so.4"), found as the dynamic linker finds libraries.
    static Expected<LoadedLibrary> open(const char* name);

    // Sets `function` to the library's function `name` (or one of its dependencies'); the first
    // one missing is remembered.
    template <class Function> void bind(Function& function, const char* name) {
        function = reinterpret_cast<Function>(symbol(name));
    }
    // Done when every function was there; else an Error naming the first one missing.
    Expected<Done> complete() const;

    struct MappedRange {
        void* begin;
        std::size_t length;
    };
    // The read-only pages of every library opened here and of the libraries each one brought
    // into the process: code and tables that only the work which needed them touches, and that
    // the process never wrote to, so they can always be read again from their files.
    static std::vector<MappedRange> readOnlyRanges();

private:
    LoadedLibrary(void* handle, std::string name) : handle_(handle), name_(std::move(name)) {}
    void* symbol(const char* name);

    void* handle_;
    std::string name_;
    std::string missing_;
};

// The functions of one library: `bind(library, functions)` binds each of them. The error of the
// open, or the one naming the first function missing.
template <class Functions, class Bind>
Expected<Functions> loadFunctions(const char* name, Bind bind) {
    auto library = LoadedLibrary::open(name);
    if (!library) {
        return library.error();
    }
    Functions functions{};
    bind(*library, functions);
    if (const auto bound = library->complete(); !bound) {
        return bound.error();
    }
    return functions;
}

} // namespace veltrane
