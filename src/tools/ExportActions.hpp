#pragma once

#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/ToolTabContext.hpp"
#include "tools/InstallerPackage.hpp"

namespace veltrane::tools {

// The Export tab's two exports and the Extras tab's two launch-agent packages. Each takes what it
// exports when its button is pressed, before its save panel opens, so that edits made while the
// panel is open do not reach the file. A package is built off the main thread; its action is in
// progress until the result is shown. Lives as long as the panels and builds it starts.
class ExportActions {
public:
    ExportActions(const settings_window::ToolTabContext& context, settings_window::Prompts& prompts)
        : context_(context), prompts_(prompts) {}

    void exportSettings();
    void exportAsPKG(settings_window::InProgress running = {});
    void generateLaunchAgentPKG(settings_window::InProgress running = {});
    void generateHeadlessLaunchAgentPKG(settings_window::InProgress running = {});

private:
    using Build =
        std::function<std::optional<PackageError>(const PackageBuilder&, std::string_view output)>;
    void exportPackage(PackageKind kind, Build build, settings_window::InProgress running);

    const settings_window::ToolTabContext& context_;
    settings_window::Prompts& prompts_;
};

} // namespace veltrane::tools
