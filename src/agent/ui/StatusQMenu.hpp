#pragma once

#include "agent/StatusMenu.hpp"

#include <QMenu>
#include <functional>
#include <vector>

namespace veltrane::agent::ui {

// A property of the actions of gray items, which a disabled item lacks.
inline constexpr const char* grayItemProperty = "veltraneGrayItem";

// The status menu drawn from its model: an item with an action triggers it, one without is
// disabled, a gray one is drawn in gray (and unlike a disabled one, not dimmed by the style), a
// key equivalent is that key with the command modifier, and every title shows as it stands.
QMenu* buildStatusQMenu(const std::vector<MenuItem>& items,
                        const std::function<void(MenuAction)>& onAction);

} // namespace veltrane::agent::ui
