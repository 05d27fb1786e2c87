#include "AgentLibraryLoader.hpp"

#include <dlfcn.h>
#include <string_view>

namespace veltrane::entry {

Expected<AgentLibrary> AgentLibrary::load(const platform::MacPaths& paths) {
    const auto file = paths.file(paths.bundle() + "/Contents/Frameworks/" + libraryFile);
    void* handle = ::dlopen(file.onHost.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // The loader's reason starts with the path it was given, which names the held folder's
        // descriptor: the Mac path says where that is.
        const char* given = ::dlerror();
        std::string_view reason = given ? given : "unknown error";
        if (const auto prefix = file.onHost.string() + ": "; reason.starts_with(prefix)) {
            reason.remove_prefix(prefix.size());
        }
        return Error{"cannot load " + file.shown + ": " + std::string(reason)};
    }
    auto* runAgent = reinterpret_cast<RunAgent>(::dlsym(handle, runAgentSymbol));
    auto* showResult =
        reinterpret_cast<ShowSelfUpdateResult>(::dlsym(handle, showSelfUpdateResultSymbol));
    if (runAgent == nullptr || showResult == nullptr) {
        return Error{file.shown + " lacks the agent's entries"};
    }
    return AgentLibrary(runAgent, showResult);
}

} // namespace veltrane::entry
