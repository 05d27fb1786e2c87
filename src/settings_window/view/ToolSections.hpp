#pragma once

#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/ToolTabContext.hpp"

#include <functional>
#include <memory>

class QWidget;

namespace veltrane::settings_window {

// The four tool sections of the sidebar, below the four settings tabs.
enum class ToolSection { Export, CommandLine, Extras, Help };

// The tool tabs, which the layer above the window builds. They live as long as the window: their
// actions may still run (panels, alerts, an uninstaller's run) when a tab is gone.
class ToolTabs {
public:
    virtual ~ToolTabs() = default;
    // A new root view of the section's tab; called every time its sidebar row is shown.
    virtual QWidget* createTab(ToolSection section) = 0;
};

// Makes the tool tabs once, when the window is built, over what the window lends them.
using MakeToolTabs =
    std::function<std::unique_ptr<ToolTabs>(const ToolTabContext& context, Prompts& prompts)>;

} // namespace veltrane::settings_window
