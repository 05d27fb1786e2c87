#pragma once

#include "settings/SettingsTree.hpp"
#include "settings_window/model/ControlRegistry.hpp"

namespace veltrane::settings_window {

// The settings as the window's controls hold them, for saving and for the exports: element 0 of
// each array edited, any further elements as loaded. A control that is missing, or of another
// kind than its row's, leaves its value as loaded (and the registry reports it): a switch saved
// off for want of its control would change what nobody touched. Values without a control
// (termsOfServiceAgreed, customEngineURL, enforceMinorUpdates, showDeferralCount,
// useStartOSInstall) pass through unchanged.
settings::AppSettings collectSettings(const settings::AppSettings& loaded,
                                      const ControlRegistry& registry);

} // namespace veltrane::settings_window
