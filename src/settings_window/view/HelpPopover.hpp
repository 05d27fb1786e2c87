#pragma once

#include <QString>

class QToolButton;

namespace veltrane::settings_window {

// A round help button that shows the text in a popover below it, closed by a click elsewhere.
QToolButton* helpButton(const QString& text);

} // namespace veltrane::settings_window
