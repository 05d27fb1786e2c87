#pragma once

#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/ToolTabContext.hpp"

namespace veltrane::tools {

// The Extras tab's "Export MDM Scripts": extracts the bundle's scripts archive into a new private
// folder beside the folder the administrator chooses, and puts its "Veltrane MDM Scripts" in
// place whole, over an earlier export of the administrator's own. The MDM runs these scripts as
// root, so a destination another user could have changed (a link, someone else's folder, one
// that others can write) is refused. Lives as long as the panels it opens.
class MdmScriptsExport {
public:
    MdmScriptsExport(const settings_window::ToolTabContext& context,
                     settings_window::Prompts& prompts)
        : context_(context), prompts_(prompts) {}

    void exportMDMScripts();

private:
    void exportInto(const std::string& archive, const std::string& folder);

    const settings_window::ToolTabContext& context_;
    settings_window::Prompts& prompts_;
};

} // namespace veltrane::tools
