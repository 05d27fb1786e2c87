#pragma once

#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/ToolTabContext.hpp"
#include "tools/ArchiveExtraction.hpp"

namespace veltrane::tools {

// The Extras tab's "Export MDM Scripts": extracts the bundle's scripts archive into a folder the
// administrator chooses, over an earlier export, off the main thread. Lives as long as the panels
// and extractions it starts.
class MdmScriptsExport {
public:
    MdmScriptsExport(const settings_window::ToolTabContext& context,
                     settings_window::Prompts& prompts)
        : context_(context), prompts_(prompts) {}

    void exportMDMScripts(settings_window::InProgress running = {});

private:
    void showOutcome(const std::string& folder, ExtractionStatus status);

    const settings_window::ToolTabContext& context_;
    settings_window::Prompts& prompts_;
};

} // namespace veltrane::tools
