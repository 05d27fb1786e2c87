#include "tools/tabs/ToolTabs.hpp"

namespace veltrane::tools::tabs {

const std::vector<ToolSection>& toolSections() {
    static const std::vector<ToolSection> sections = {
        {{"settings.sidebar.export", "Export Settings"}, createExportTab},
        {{"settings.sidebar.commandLine", "Command Line"}, createCommandLineTab},
        {{"settings.sidebar.extras", "Extras"}, createExtrasTab},
        {{"settings.sidebar.help", "Help"}, createHelpTab},
    };
    return sections;
}

} // namespace veltrane::tools::tabs
