#include "support/LoadedLibrary.hpp"

#include <dlfcn.h>

namespace veltrane {

Expected<LoadedLibrary> LoadedLibrary::open(const char* name) {
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return Error{std::string("cannot load ") + name + ": " + ::dlerror()};
    }
    return LoadedLibrary(handle, name);
}

void* LoadedLibrary::symbol(const char* name) {
    void* found = ::dlsym(handle_, name);
    if (found == nullptr && missing_.empty()) {
        missing_ = name;
    }
    return found;
}

Expected<Done> LoadedLibrary::complete() const {
    if (!missing_.empty()) {
        return Error{name_ + " lacks " + missing_};
    }
    return Done{};
}

} // namespace veltrane
