// The composition root of the bundle's shared library: what draws, wired to the agent.
#include "AgentLibraryEntry.hpp"
#include "agent/ui/AgentMain.hpp"
#include "settings_window/view/SettingsWindowController.hpp"
#include "tools/tabs/ToolTabs.hpp"

namespace {

// The Settings window, hosting the tool tabs, over what the agent lends it; the agent keeps it
// for the life of the process.
veltrane::agent::AgentCollaborators collaborators() {
    using namespace veltrane;
    return {[](const agent::AgentServices& services)
                -> std::unique_ptr<agent::SettingsWindowPresentation> {
        return std::make_unique<settings_window::SettingsWindowController>(
            settings_window::SettingsWindowServices{services, tools::tabs::makeToolTabs});
    }};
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
