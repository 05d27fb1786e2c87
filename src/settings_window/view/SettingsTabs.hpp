#pragma once

#include "settings_window/view/TabContext.hpp"

class QWidget;

namespace veltrane::settings_window {

// The four settings tabs, each built afresh from the controls the tab's registry entries hold.
QWidget* createMainSettingsTab(const TabContext& tab);
QWidget* createNudgeTab(const TabContext& tab);
QWidget* createBrandingTab(const TabContext& tab);
QWidget* createMajorSettingsTab(const TabContext& tab);

} // namespace veltrane::settings_window
