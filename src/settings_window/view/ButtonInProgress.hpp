#pragma once

#include "settings_window/model/Prompts.hpp"

class QAbstractButton;

namespace veltrane::settings_window {

// Disables the button until the last copy of the returned token is gone; then it is usable again,
// unless it was destroyed meanwhile. The token may go on any thread.
InProgress disableWhileInProgress(QAbstractButton* button);

} // namespace veltrane::settings_window
