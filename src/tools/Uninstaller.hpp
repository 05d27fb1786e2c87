#pragma once

#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/ToolTabContext.hpp"
#include "tools/WorkFolder.hpp"

#include <mutex>
#include <thread>
#include <vector>

namespace veltrane::tools {

// The Help tab's "Uninstall Veltrane": extracts the uninstaller into a hidden work folder in the
// user's home folder and has root run a copy of its script that matches the archive's digest, with
// the running bundle's path, on a thread of its own per click. The system's administrator prompt
// is the only question. Once the script ran, the application ends after telling the result. Waits
// for its runs when it goes away.
class Uninstaller {
public:
    Uninstaller(const settings_window::ToolTabContext& context, settings_window::Prompts& prompts)
        : context_(context), prompts_(prompts) {}
    Uninstaller(const Uninstaller&) = delete;
    Uninstaller& operator=(const Uninstaller&) = delete;
    ~Uninstaller();

    void launchVeltraneUninstaller();

private:
    struct Outcome {
        // The alert of the step that failed; none when the script succeeded or the prompt was
        // cancelled, which keep the folder.
        std::optional<settings_window::Alert> alert;
        bool scriptRan = false; // as root: the application ends once the result is told
    };

    void run(const std::string& archive, WorkFolder folder);
    Outcome runSteps(const std::string& archive, WorkFolder& folder);

    const settings_window::ToolTabContext& context_;
    settings_window::Prompts& prompts_;
    std::mutex mutex_;
    std::vector<std::thread> runs_;
};

} // namespace veltrane::tools
