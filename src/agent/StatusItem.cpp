#include "agent/StatusItem.hpp"

namespace veltrane::agent {

void StatusItem::show(StatusButtonState button) {
    button_ = std::move(button);
    view_.showButton(button_);
}

void StatusItem::apply(const StatusButton& button) {
    auto next = button_;
    if (button.icon) {
        next.image = StatusImage{button.icon->symbol, button.icon->accessibilityDescription};
    }
    next.title = button.title;
    if (button.tint == TintChange::clear) {
        next.tint = Tint::none;
    }
    show(std::move(next));
}

} // namespace veltrane::agent
