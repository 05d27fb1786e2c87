#pragma once

class QTabBar;

namespace veltrane::settings_window {

// Assistive technology hears `bar` by its accessible name, what it switches, and its segments as
// the tabs inside it. Qt's own tab-bar interface names a bar after its current segment. Call it
// before anything asks for the bar's interface, which Qt keeps once made.
void hearAsSegmentedControl(QTabBar* bar);

} // namespace veltrane::settings_window
