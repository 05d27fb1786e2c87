#pragma once

#include "tools/ToolActions.hpp"
#include "tools/ToolTexts.hpp"

#include <functional>
#include <vector>

class QWidget;

// The four tool tabs of the Settings window. Each call builds a new tab, whose buttons start the
// actions; Managed Mode (the presented settings not editable) disables exactly "Export as
// .plist…", "Export as .pkg…" and "Reset". The actions must outlive the tab.
namespace veltrane::tools::tabs {

QWidget* createExportTab(ToolActions& actions);
QWidget* createCommandLineTab(ToolActions& actions);
QWidget* createExtrasTab(ToolActions& actions);
QWidget* createHelpTab(ToolActions& actions);

// One tool section of the Settings window's sidebar (rows 4 to 7): its title and its tab.
struct ToolSection {
    LocalizedText sidebarTitle;
    std::function<QWidget*(ToolActions&)> create;
};

// Export, Command Line, Extras and Help, in the sidebar's order.
const std::vector<ToolSection>& toolSections();

} // namespace veltrane::tools::tabs
