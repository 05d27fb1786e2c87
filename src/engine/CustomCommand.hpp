#pragma once

#include "platform/PlatformFwd.hpp"
#include "support/LogTag.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace veltrane::engine {

// Runs the administrator's shell command (customPendingUpdateCommand, customPastDueCommand) with
// /bin/zsh -c and waits for it, within administratorCommandTimeLimit. Its output goes to this
// process's own; what it writes to standard error is logged when it fails. It never stops the
// run: every outcome is only logged, under the settings key as label and with the engine's tag
// after each line's marker.
void runCustomCommand(const platform::Platform& mac, const std::optional<std::string>& command,
                      std::string_view label, LogTag tag = minorTag);

} // namespace veltrane::engine
