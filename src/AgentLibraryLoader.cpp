#include "AgentLibraryLoader.hpp"

#include <dlfcn.h>

namespace veltrane::entry {

Expected<AgentLibrary> AgentLibrary::load(const std::filesystem::path& executable) {
    const auto file = executable.parent_path().parent_path() / "Frameworks" / libraryFile;
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        return Error{"cannot load " + file.string() + ": " + (reason ? reason : "unknown error")};
    }
    auto* runAgent = reinterpret_cast<RunAgent>(::dlsym(handle, runAgentSymbol));
    auto* showResult =
        reinterpret_cast<ShowSelfUpdateResult>(::dlsym(handle, showSelfUpdateResultSymbol));
    if (runAgent == nullptr || showResult == nullptr) {
        return Error{file.string() + " lacks the agent's entries"};
    }
    return AgentLibrary(runAgent, showResult);
}

} // namespace veltrane::entry
