#pragma once

#include "engine/SelfUpdateCheck.hpp"
#include "platform/PlatformFwd.hpp"

// The entries of the bundle's shared library, Contents/Frameworks/libVeltraneUI.so, which holds
// every layer that draws. The executable loads it only to start the agent or to show a window, so
// that its command line pays nothing for Qt. Both sides are built together: C++ types cross.
namespace veltrane::entry {

inline constexpr const char* libraryFile = "libVeltraneUI.so";

struct AgentStart {
    const platform::Platform* mac;
    int argc;
    char** argv;
};

inline constexpr const char* runAgentSymbol = "veltrane_run_agent";
using RunAgent = int (*)(const AgentStart*);

inline constexpr const char* showSelfUpdateResultSymbol = "veltrane_show_self_update_result";
using ShowSelfUpdateResult = int (*)(const AgentStart*, const engine::SelfUpdateResult*);

} // namespace veltrane::entry
