// A machine on which ICU cannot be loaded: every library opened by a name that starts with
// "libicu" fails to open, with the dynamic loader's own message; every other one opens as usual.
// Linked into a test binary, or given to a child process with LD_PRELOAD, this dlopen comes
// before the C library's.
#include <cstring>
#include <dlfcn.h>

extern "C" void* dlopen(const char* name, int flags) {
    using Open = void* (*)(const char*, int);
    static const auto next = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "dlopen"));
    if (name != nullptr && std::strncmp(name, "libicu", 6) == 0) {
        return next("libicu-hidden-from-this-process.so", flags);
    }
    return next(name, flags);
}
