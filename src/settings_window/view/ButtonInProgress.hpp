#pragma once

#include "settings_window/model/Prompts.hpp"

class QAbstractButton;

namespace veltrane::settings_window {

// Disables the button until the last copy of the returned token is gone; then it is usable again,
// unless it was destroyed meanwhile. The token may go on any thread. The action is known by the
// button's object name, so that a button made for it meanwhile is held too.
InProgress disableWhileInProgress(QAbstractButton* button);

// For a button just made: disabled while its action still runs, which happens when its tab is
// rebuilt (another section was shown) or the window reopened during the action.
void followInProgress(QAbstractButton* button);

} // namespace veltrane::settings_window
