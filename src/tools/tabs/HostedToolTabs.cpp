#include "tools/tabs/ToolTabs.hpp"

namespace veltrane::tools::tabs {
namespace {

class HostedToolTabs final : public settings_window::ToolTabs {
public:
    HostedToolTabs(const settings_window::ToolTabContext& context,
                   settings_window::Prompts& prompts)
        : actions_(context, prompts), text_(actions_.context().mac) {}

    QWidget* createTab(settings_window::ToolSection section) override {
        using settings_window::ToolSection;
        switch (section) {
        case ToolSection::Export:
            return createExportTab(actions_, text_);
        case ToolSection::CommandLine:
            return createCommandLineTab(text_);
        case ToolSection::Extras:
            return createExtrasTab(actions_, text_);
        case ToolSection::Help:
            break;
        }
        return createHelpTab(actions_, text_);
    }

private:
    ToolActions actions_;
    settings_window::SettingsTexts text_;
};

} // namespace

std::unique_ptr<settings_window::ToolTabs>
makeToolTabs(const settings_window::ToolTabContext& context, settings_window::Prompts& prompts) {
    return std::make_unique<HostedToolTabs>(context, prompts);
}

} // namespace veltrane::tools::tabs
