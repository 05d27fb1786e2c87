#pragma once

#include "platform/WorkFolder.hpp"
#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/ToolTabContext.hpp"

#include <optional>
#include <string>
#include <variant>

namespace veltrane::tools {

// The Help tab's "Uninstall Veltrane": extracts the uninstaller into a hidden work folder in the
// user's home folder and has root run the script's text as the bundle's archive holds it, with the
// running bundle's path, off the main thread. The system's administrator prompt is the only
// question; the button waits for the run. From the moment root may run the script, the agent's
// scheduled work is held: the application ends after telling the result of a run that may have
// removed something, and goes on after one that removed nothing. Nothing waits for a run,
// quitting neither: it must live as long as the runs it starts.
class Uninstaller {
public:
    Uninstaller(const settings_window::ToolTabContext& context, settings_window::Prompts& prompts)
        : context_(context), prompts_(prompts) {}

    void launchVeltraneUninstaller(settings_window::InProgress running = {});

private:
    // The script as the bundle's archive holds it, and where it was extracted (a Mac path).
    struct Script {
        std::string text;
        std::string digest;
        std::string extractedAt;
    };
    struct Outcome {
        // The alert of the step that failed; none when the script succeeded or the prompt was
        // cancelled, which keep the folder.
        std::optional<settings_window::Alert> alert;
        bool mayHaveRemoved = false; // by root: the application ends once the result is told
    };

    std::variant<Script, settings_window::Alert> extract(const std::string& archive,
                                                         platform::WorkFolder& folder) const;
    Outcome runAsRoot(const Script& script, platform::WorkFolder& folder) const;
    void tell(const Outcome& outcome, settings_window::InProgress running);

    const settings_window::ToolTabContext& context_;
    settings_window::Prompts& prompts_;
};

} // namespace veltrane::tools
