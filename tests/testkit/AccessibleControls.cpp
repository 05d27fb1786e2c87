/*
 * Each query runs the accessible-control script under the display's accessibility bus and X
 * display, with a verb and its arguments, and returns its combined output trimmed of trailing
 * newlines. press, pressIn and focus hand that text back as it is. enabled reads it as "yes" or
 * "no". click and choose turn coordinates into a click through the display. openMenu parses a box
 * line and then item lines, and openTrayMenu first waits for the tray icon and gives openMenu what
 * is left of its limit.
 */
#include "testkit/AccessibleControls.hpp"

#include "testkit/ShellWord.hpp"
#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <sstream>

namespace veltrane::testing {
namespace {

// "NAME<tab>X Y<tab>yes|no", as the script prints a menu's item.
std::optional<ShownMenu::Item> menuItem(const std::string& line) {
    // A line without a tab is not an item. For example, "Quit\t120 340\tyes" gives the name "Quit"
    // at 120,340, enabled.
    const auto tab = line.find('\t');
    if (tab == std::string::npos) {
        return std::nullopt;
    }
    ShownMenu::Item item{.name = line.substr(0, tab)};
    std::istringstream rest(line.substr(tab + 1));
    std::string enabled;
    // Missing or non-numeric coordinates, or no third word, reject the line.
    if (!(rest >> item.x >> item.y >> enabled)) {
        return std::nullopt;
    }
    // Any word but "yes" counts as disabled.
    item.enabled = enabled == "yes";
    return item;
}

// How long the script waits for a control to be shown, in its seconds.
const std::string waitingTime =
    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(patience).count());

} // namespace

// With duplicate names, the first match wins. The pointer stays valid while this menu's items are
// left unchanged.
const ShownMenu::Item* ShownMenu::item(const std::string& name) const {
    const auto found = std::ranges::find(items, name, &Item::name);
    return found == items.end() ? nullptr : &*found;
}

std::string AccessibleControls::run(const std::string& verb,
                                    const std::vector<std::string>& arguments) const {
    // Only the bus address and the arguments go through shellWord. The helper's path is joined to
    // the literal at compile time.
    std::string command = "AT_SPI_BUS_ADDRESS=" + shellWord(display_.accessibilityBus()) +
                          " DISPLAY=" + display_.name() +
                          " " VELTRANE_TESTKIT_ACCESSIBILITY "/accessible-control " + verb;
    for (const auto& argument : arguments) {
        command += " " + shellWord(argument);
    }
    // Standard error is merged in, so the script's complaints become the returned "what went
    // wrong" text.
    auto output = shellOutput(command + " 2>&1");
    // Trailing newlines are trimmed so that an answer like "yes\n" compares equal to "yes".
    while (!output.empty() && output.back() == '\n') {
        output.pop_back();
    }
    return output;
}

std::string AccessibleControls::press(const std::string& role, const std::string& name) const {
    return run("press", {role, name, waitingTime});
}

std::string AccessibleControls::pressIn(const std::string& window, const std::string& role,
                                        const std::string& name) const {
    // The window title goes last, after the waiting time.
    return run("press", {role, name, waitingTime, window});
}

std::string AccessibleControls::click(const std::string& role, const std::string& name) const {
    // The script is expected to print "X Y", such as "512 300". Any other text is returned as the
    // failure.
    const auto middle = run("extents", {role, name, waitingTime});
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
    return run("focus", {role, name, waitingTime});
}

std::optional<bool> AccessibleControls::enabled(const std::string& role,
                                                const std::string& name) const {
    // Error text or a missing control yields none, not false.
    const auto answer = run("enabled", {role, name, waitingTime});
    if (answer != "yes" && answer != "no") {
        return std::nullopt;
    }
    return answer == "yes";
}

bool AccessibleControls::shown(const std::string& role, const std::string& name) const {
    // A control counts as shown whenever the script answered yes or no.
    return enabled(role, name).has_value();
}

std::optional<ShownMenu> AccessibleControls::openMenu(const ScreenBox& at,
                                                      std::chrono::seconds within) const {
    std::istringstream lines(
        run("menu", {std::to_string(at.middleX()), std::to_string(at.middleY()),
                     std::to_string(within.count())}));
    ShownMenu menu;
    std::string line;
    // The first line must be the box "x y width height". Without it there is no menu.
    if (!std::getline(lines, line) || !(std::istringstream(line) >> menu.box.x >> menu.box.y >>
                                        menu.box.width >> menu.box.height)) {
        return std::nullopt;
    }
    // Lines that do not parse as items are skipped.
    while (std::getline(lines, line)) {
        if (auto item = menuItem(line)) {
            menu.items.push_back(std::move(*item));
        }
    }
    return menu;
}

std::optional<ShownMenu> AccessibleControls::openTrayMenu(const std::string& windowClass,
                                                          std::chrono::seconds limit) const {
    const auto start = std::chrono::steady_clock::now();
    std::optional<ScreenBox> icon;
    const auto docked = [&] {
        icon = display_.trayIcon(windowClass);
        return icon.has_value();
    };
    // Polls for the docked icon every 100 ms.
    if (!waitUntil(docked, limit, std::chrono::milliseconds(100))) {
        return std::nullopt;
    }
    // The rest of the time for the menu: the agent lets a click pass while a check runs, and one
    // click over a menu that shows late would close it.
    const auto spent = std::chrono::steady_clock::now() - start;
    // The remaining time is rounded up to whole seconds, with at least one. With a 30 s limit and
    // 12.4 s spent, that is 18 s; if the limit is overrun, 1 s.
    return openMenu(*icon, std::max(std::chrono::ceil<std::chrono::seconds>(limit - spent),
                                    std::chrono::seconds(1)));
}

std::string AccessibleControls::choose(const ShownMenu& menu, const std::string& name) const {
    const auto* item = menu.item(name);
    // A disabled item is refused like an absent one. The message lists every item, such as "
    // 'Open' 'Quit' (disabled)".
    if (item == nullptr || !item->enabled) {
        std::string shown;
        for (const auto& each : menu.items) {
            shown += " '" + each.name + (each.enabled ? "'" : "' (disabled)");
        }
        return "no enabled menu item named '" + name + "'; shown:" + shown;
    }
    display_.click(item->x, item->y);
    return "";
}

} // namespace veltrane::testing
