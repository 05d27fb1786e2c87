#include "testkit/AccessibleControls.hpp"

#include <sstream>

namespace veltrane::testing {
namespace {

// A word of a shell's command line, whatever it holds.
std::string quoted(const std::string& text) {
    std::string word = "'";
    for (const char c : text) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

} // namespace

std::string AccessibleControls::run(const std::string& verb, const std::string& role,
                                    const std::string& name) const {
    auto output = shellOutput("AT_SPI_BUS_ADDRESS=" + quoted(display_.accessibilityBus()) +
                              " DISPLAY=" + display_.name() +
                              " " VELTRANE_TESTKIT_ACCESSIBILITY "/accessible-control " + verb +
                              " " + quoted(role) + " " + quoted(name) + " 2>&1");
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

std::string AccessibleControls::press(const std::string& role, const std::string& name) const {
    return run("press", role, name);
}

std::string AccessibleControls::click(const std::string& role, const std::string& name) const {
    const auto middle = run("extents", role, name);
    std::istringstream numbers(middle);
    int x = 0;
    int y = 0;
    if (!(numbers >> x >> y)) {
        return middle;
    }
    display_.click(x, y);
    return "";
}

std::string AccessibleControls::focus(const std::string& role, const std::string& name) const {
    return run("focus", role, name);
}

std::optional<bool> AccessibleControls::enabled(const std::string& role,
                                                const std::string& name) const {
    const auto answer = run("enabled", role, name);
    if (answer != "yes" && answer != "no") {
        return std::nullopt;
    }
    return answer == "yes";
}

bool AccessibleControls::shown(const std::string& role, const std::string& name) const {
    return enabled(role, name).has_value();
}

} // namespace veltrane::testing
