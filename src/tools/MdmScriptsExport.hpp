#pragma once

#include "tools/ToolContext.hpp"
#include "tools/ToolPrompts.hpp"

namespace veltrane::tools {

// The Extras tab's "Export MDM Scripts": extracts the bundle's scripts archive into a folder the
// administrator chooses, over an earlier export. Lives as long as the panels it opens.
class MdmScriptsExport {
public:
    MdmScriptsExport(const ToolContext& context, ToolPrompts& prompts)
        : context_(context), prompts_(prompts) {}

    void exportMDMScripts();

private:
    const ToolContext& context_;
    ToolPrompts& prompts_;
};

} // namespace veltrane::tools
