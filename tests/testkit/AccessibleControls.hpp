#pragma once

#include "testkit/DisplayUnderTest.hpp"
#include "testkit/WaitUntil.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

// A popup menu as it is shown: its box and its items, as assistive technology reads them.
struct ShownMenu {
    struct Item {
        std::string name;
        int x = 0; // its middle on the screen
        int y = 0;
        bool enabled = false;
    };
    ScreenBox box;
    std::vector<Item> items;

    // The item of that name; null when the menu has none.
    const Item* item(const std::string& name) const;
};

// The controls of the applications on a display, found as assistive technology finds them: by
// their role ("push button", "check box", "list item", "text", "label") and accessible name,
// among those shown. Each waits for the control to be shown, at most the tests' patience.
class AccessibleControls {
public:
    explicit AccessibleControls(const DisplayUnderTest& display) : display_(display) {}

    // Its press or toggle action; what went wrong, or "" once done.
    std::string press(const std::string& role, const std::string& name) const;
    // The same in the window of that title only (a question shown above another window).
    std::string pressIn(const std::string& window, const std::string& role,
                        const std::string& name) const;
    // A click at its middle, as a person clicks; the same.
    std::string click(const std::string& role, const std::string& name) const;
    // Gives it the keyboard focus; the same.
    std::string focus(const std::string& role, const std::string& name) const;
    // Whether it is enabled; none when it is not shown.
    std::optional<bool> enabled(const std::string& role, const std::string& name) const;
    // Whether it is shown.
    bool shown(const std::string& role, const std::string& name) const;

    // Clicks at the middle of the box, as a person opens a menu; the popup menu that shows within
    // the time (a loaded machine takes its time), clicked again every ten seconds while none
    // shows but never while one does; none when none shows.
    std::optional<ShownMenu> openMenu(const ScreenBox& at,
                                      std::chrono::seconds within = patience) const;
    // The menu of the application's tray icon (its windows are of that class), once the icon is
    // docked and a click on it opens the menu; none after the limit.
    std::optional<ShownMenu> openTrayMenu(const std::string& windowClass,
                                          std::chrono::seconds limit = patience) const;
    // Clicks the menu's item of that name, as a person chooses it; what went wrong, or "".
    std::string choose(const ShownMenu& menu, const std::string& name) const;

private:
    std::string run(const std::string& verb, const std::vector<std::string>& arguments) const;

    const DisplayUnderTest& display_;
};

} // namespace veltrane::testing
