#pragma once

#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/ToolTabContext.hpp"
#include "tools/ArchiveExtraction.hpp"

namespace veltrane::tools {

struct MdmScriptsOutcome;

// The Extras tab's "Export MDM Scripts": extracts the bundle's scripts archive into a new private
// folder in the folder the administrator chooses, and puts its "Veltrane MDM Scripts" in place
// whole, over an earlier export of the administrator's own, off the main thread. The MDM runs
// these scripts as root, so a destination another user could change (a link, someone else's
// folder, one that others can write, or such a folder anywhere above the chosen one) is refused
// before anything is written, and everything is made relative to the folders that were checked.
// Lives as long as the panels and exports it starts.
class MdmScriptsExport {
public:
    MdmScriptsExport(const settings_window::ToolTabContext& context,
                     settings_window::Prompts& prompts)
        : context_(context), prompts_(prompts) {}

    void exportMDMScripts(settings_window::InProgress running = {});

private:
    void showOutcome(const MdmScriptsOutcome& outcome);

    const settings_window::ToolTabContext& context_;
    settings_window::Prompts& prompts_;
};

} // namespace veltrane::tools
