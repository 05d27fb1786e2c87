#pragma once

#include "AgentLibraryEntry.hpp"
#include "support/Expected.hpp"

#include <filesystem>

namespace veltrane::entry {

// The bundle's shared library, loaded from beside the executable's real path
// (<bundle>/Contents/MacOS/<executable> → <bundle>/Contents/Frameworks/). It stays loaded.
class AgentLibrary {
public:
    static Expected<AgentLibrary> load(const std::filesystem::path& executable);

    RunAgent runAgent() const { return runAgent_; }
    ShowSelfUpdateResult showSelfUpdateResult() const { return showSelfUpdateResult_; }

private:
    AgentLibrary(RunAgent run, ShowSelfUpdateResult showResult)
        : runAgent_(run), showSelfUpdateResult_(showResult) {}

    RunAgent runAgent_;
    ShowSelfUpdateResult showSelfUpdateResult_;
};

} // namespace veltrane::entry
