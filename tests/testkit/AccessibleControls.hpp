#pragma once

#include "testkit/DisplayUnderTest.hpp"

#include <optional>
#include <string>

namespace veltrane::testing {

// The controls of the applications on a display, found as assistive technology finds them: by
// their role ("push button", "check box", "list item", "text", "label") and accessible name,
// among those shown. Each waits up to ten seconds for the control to be shown.
class AccessibleControls {
public:
    explicit AccessibleControls(const DisplayUnderTest& display) : display_(display) {}

    // Its press or toggle action; what went wrong, or "" once done.
    std::string press(const std::string& role, const std::string& name) const;
    // A click at its middle, as a person clicks; the same.
    std::string click(const std::string& role, const std::string& name) const;
    // Gives it the keyboard focus; the same.
    std::string focus(const std::string& role, const std::string& name) const;
    // Whether it is enabled; none when it is not shown.
    std::optional<bool> enabled(const std::string& role, const std::string& name) const;
    // Whether it is shown.
    bool shown(const std::string& role, const std::string& name) const;

private:
    std::string run(const std::string& verb, const std::string& role,
                    const std::string& name) const;

    const DisplayUnderTest& display_;
};

} // namespace veltrane::testing
