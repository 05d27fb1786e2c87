#pragma once

#include "platform/PlatformFwd.hpp"
#include "settings/SettingsTree.hpp"

#include <optional>

namespace veltrane::agent {

// Opens the notifier application once, ahead of its first dialog, without waiting for it; the
// settings loaded already, else loaded for this. Every outcome is only logged.
void warmLaunchNotifier(const platform::Platform& mac,
                        const std::optional<settings::LoadedSettings>& loadedSettings);

} // namespace veltrane::agent
