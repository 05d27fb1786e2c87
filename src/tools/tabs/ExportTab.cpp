#include "settings_window/model/PresentedSettings.hpp"
#include "tools/tabs/TabBlocks.hpp"
#include "tools/tabs/ToolTabs.hpp"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrane::tools::tabs {

using settings_window::LocalizedText;
namespace {

constexpr LocalizedText plistHeader{"settings.export.plistHeader", "Export Settings as a .plist"};
constexpr LocalizedText plistDescription{
    "settings.export.plistDesc",
    "Save all current settings as a standard .plist file for backup or MDM deployment."};
constexpr LocalizedText plistButton{"settings.export.plistButton", "Export as .plist…"};
constexpr LocalizedText pkgHeader{"settings.export.pkgHeader", "Export Settings as .pkg"};
constexpr LocalizedText pkgDescription{
    "settings.export.pkgDesc",
    "Package the current settings as an installer file for USB thumb drive or MDM deployment.\n\n"
    "The package file will install as /Library/Preferences/com.dorvik.veltrane.settings.plist"};
constexpr LocalizedText pkgButton{"settings.export.pkgButton", "Export as .pkg…"};
constexpr LocalizedText managedModeHeader{"settings.export.managedModeHeader", "Managed Mode"};
constexpr LocalizedText managedModeDescription{
    "settings.export.managedModeDesc",
    "If Veltrane detects a .plist file deployed via a .pkg installer or MDM solution, it will "
    "enable Managed Mode. In Managed Mode the user can open neither the Settings window nor the "
    "Quit menu item.\n\n"
    "For settings deployment with Jamf Pro: %@\n\n"
    "Preference Domain: com.dorvik.veltrane.settings"};
constexpr std::string_view jamfBreadcrumb =
    "Select Computers --> Configuration profiles --> + New --> Application & Custom Settings --> "
    "Upload --> + Add --> Click Upload --> Select your exported .plist file.";

} // namespace

QWidget* createExportTab(ToolActions& actions, const settings_window::SettingsTexts& text) {
    const bool editable = actions.context().presented().isEditable;

    auto* root = new QWidget;
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* exports = new QWidget;
    auto* main = new QVBoxLayout(exports);
    main->setSpacing(16);
    main->setContentsMargins(20, 20, 20, 0);
    main->addWidget(header(text(plistHeader), HeaderWeight::Bold, Wrapping::Wrapping));
    main->addWidget(description(text(plistDescription), false));
    auto* plist = button(text(plistButton), "exportSettings",
                         [&actions] { actions.exports.exportSettings(); });
    plist->setEnabled(editable);
    main->addWidget(plist);
    main->addWidget(separator());
    main->addWidget(header(text(pkgHeader), HeaderWeight::Bold, Wrapping::Wrapping));
    main->addWidget(description(text(pkgDescription), false));
    auto* pkg =
        button(text(pkgButton), "exportAsPKG", [&actions](settings_window::InProgress running) {
            actions.exports.exportAsPKG(std::move(running));
        });
    pkg->setEnabled(editable);
    main->addWidget(pkg);
    layout->addWidget(exports);

    // The footer stays at the bottom, at least 10 below the exports.
    layout->addSpacing(10);
    layout->addStretch(1);
    auto* footer = new QVBoxLayout;
    footer->setSpacing(6);
    footer->setContentsMargins(20, 0, 20, 15);
    footer->addWidget(separator());
    footer->addWidget(header(text(managedModeHeader), HeaderWeight::Bold));
    footer->addWidget(description(text(managedModeDescription, {std::string(jamfBreadcrumb)})));
    layout->addLayout(footer);
    return root;
}

} // namespace veltrane::tools::tabs
