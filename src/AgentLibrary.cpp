// The composition root of the bundle's shared library: what draws, wired to the agent.
#include "AgentLibraryEntry.hpp"
#include "agent/ui/AgentMain.hpp"

namespace {

veltrane::agent::AgentCollaborators collaborators() {
    return {};
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
veltrane_run_agent(const veltrane::entry::AgentStart* start) {
    return veltrane::agent::ui::runAgent(*start->mac, start->argc, start->argv, collaborators());
}

extern "C" __attribute__((visibility("default"))) int
veltrane_show_self_update_result(const veltrane::entry::AgentStart* start,
                                 const veltrane::engine::SelfUpdateResult* result) {
    return veltrane::agent::ui::showSelfUpdateResult(*start->mac, start->argc, start->argv,
                                                     *result);
}
