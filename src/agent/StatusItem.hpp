#pragma once

#include "agent/StatusMenu.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::agent {

// A symbol image of the status item, as drawn.
struct StatusImage {
    std::string symbol;
    std::string accessibilityDescription;
    double rotationDegrees = 0; // positive turns counter-clockwise
    bool isTemplate = true;     // drawn in the menu bar's own colour
    friend bool operator==(const StatusImage&, const StatusImage&) = default;
};

enum class Tint { none, green };

struct StatusButtonState {
    std::optional<StatusImage> image{}; // none until a state or an animation sets one
    std::string title;                  // beside the image: the day count
    Tint tint = Tint::none;
    friend bool operator==(const StatusButtonState&, const StatusButtonState&) = default;
};

// The status item as the window side draws it.
class StatusItemView {
public:
    virtual ~StatusItemView() = default;
    // Whether the bundle has a drawing under the symbol's name.
    virtual bool hasSymbol(std::string_view symbol) const = 0;
    virtual void showButton(const StatusButtonState& button) = 0;
    // A whole new menu takes the place of the one attached.
    virtual void attachMenu(const std::vector<MenuItem>& items) = 0;
    // Clicking the item shows no menu until the next one is attached.
    virtual void detachMenu() = 0;
};

// The status item's button state, redrawn on every change. Main thread only.
class StatusItem {
public:
    explicit StatusItem(StatusItemView& view) : view_(view) {}

    const StatusButtonState& button() const { return button_; }
    bool hasSymbol(std::string_view symbol) const { return view_.hasSymbol(symbol); }
    void show(StatusButtonState button);
    // What a rebuild of the menu sets: the icon as a template image unless it is kept, the
    // title, and the tint unless it is kept.
    void apply(const StatusButton& button);
    void attachMenu(const std::vector<MenuItem>& items) { view_.attachMenu(items); }
    void detachMenu() { view_.detachMenu(); }

private:
    StatusItemView& view_;
    StatusButtonState button_;
};

} // namespace veltrane::agent
