#pragma once

#include "settings_window/model/Prompts.hpp"
#include "settings_window/model/ToolTabContext.hpp"
#include "tools/ExportActions.hpp"
#include "tools/MaintenanceActions.hpp"
#include "tools/MdmScriptsExport.hpp"
#include "tools/ProfileActions.hpp"
#include "tools/Uninstaller.hpp"

namespace veltrane::tools {

// Every action of the four tool tabs, over one context and one set of prompts. The host keeps
// it for as long as its window may open panels, alerts and uninstaller runs.
class ToolActions {
public:
    ToolActions(settings_window::ToolTabContext context, settings_window::Prompts& prompts)
        : context_(std::move(context)), exports(context_, prompts), profiles(context_, prompts),
          mdmScripts(context_, prompts), uninstaller(context_, prompts),
          maintenance(context_, prompts) {}

    const settings_window::ToolTabContext& context() const { return context_; }

private:
    settings_window::ToolTabContext context_;

public:
    ExportActions exports;
    ProfileActions profiles;
    MdmScriptsExport mdmScripts;
    Uninstaller uninstaller;
    MaintenanceActions maintenance;
};

} // namespace veltrane::tools
