#pragma once

#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/ToolTabContext.hpp"
#include "tools/WorkFolder.hpp"

#include <optional>

namespace veltrane::tools {

// The Help tab's "Uninstall Veltrane": extracts the uninstaller into a hidden work folder in the
// user's home folder and runs its script with administrator privileges, off the main thread, one
// run per click. The system's administrator prompt is the only question. Nothing waits for a run,
// quitting neither: it must live as long as the runs it starts.
class Uninstaller {
public:
    Uninstaller(const settings_window::ToolTabContext& context, settings_window::Prompts& prompts)
        : context_(context), prompts_(prompts) {}

    void launchVeltraneUninstaller();

private:
    // The run's steps; the alert of the step that failed, or none when the script ran or the
    // prompt was cancelled, which keep the folder.
    std::optional<settings_window::Alert> runSteps(const std::string& archive, WorkFolder& folder);

    const settings_window::ToolTabContext& context_;
    settings_window::Prompts& prompts_;
};

} // namespace veltrane::tools
