#pragma once

#include "AgentLibraryEntry.hpp"
#include "platform/MacPaths.hpp"
#include "support/Expected.hpp"

namespace veltrane::entry {

// The bundle's shared library, loaded from <bundle>/Contents/Frameworks/ of the bundle held. It
// stays loaded.
class AgentLibrary {
public:
    static Expected<AgentLibrary> load(const platform::MacPaths& paths);

    RunAgent runAgent() const { return runAgent_; }
    ShowSelfUpdateResult showSelfUpdateResult() const { return showSelfUpdateResult_; }

private:
    AgentLibrary(RunAgent run, ShowSelfUpdateResult showResult)
        : runAgent_(run), showSelfUpdateResult_(showResult) {}

    RunAgent runAgent_;
    ShowSelfUpdateResult showSelfUpdateResult_;
};

} // namespace veltrane::entry
