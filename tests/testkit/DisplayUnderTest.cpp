/*
 * Starts a private X display with a tray host and an accessibility session, and drives and
 * inspects it from outside through shell tools. The constructor must run in order: Xvfb first,
 * because the tray host and the session both need the display name that Xvfb reports; the session
 * comes last. After that, every input and window lookup goes through run, which calls xdotool with
 * DISPLAY set to this display. Screenshots and their analysis go through ImageMagick's import and
 * convert. A tray icon is any window of the asked class whose geometry lies inside the tray
 * panel's geometry.
 */
#include "testkit/DisplayUnderTest.hpp"

#include "testkit/WaitUntil.hpp"

#include <array>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace veltrane::testing {
namespace {

// A tool counts as installed when `command -v` prints anything for it; its stderr is discarded, so
// a missing tool gives empty output.
bool installed(const std::string& tool) {
    return !shellOutput("command -v " + tool + " 2>/dev/null").empty();
}

// The display number that Xvfb writes once it accepts clients.
std::string readDisplayNumber(int fd) {
    // Reads chunks until a newline arrives or read returns 0 (end-of-file) or -1; text after the
    // first newline is dropped, so "1\n" gives "1", and a server that dies silently gives "".
    std::string number;
    std::array<char, 16> buffer{};
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        number.append(buffer.data(), static_cast<std::size_t>(got));
        if (number.find('\n') != std::string::npos) {
            break;
        }
    }
    // With no newline, find returns npos and substr keeps the whole text read.
    return number.substr(0, number.find('\n'));
}

// ImageMagick's cut of the region out of a picture.
std::string crop(const ScreenBox& region) {
    // Builds ImageMagick geometry WxH+X+Y: a box at x 10, y 20, 30 wide and 40 high gives " -crop
    // 30x40+10+20 +repage"; +repage resets the crop's page offset so the result is a picture of
    // its own.
    return " -crop " + std::to_string(region.width) + "x" + std::to_string(region.height) + "+" +
           std::to_string(region.x) + "+" + std::to_string(region.y) + " +repage";
}

// ImageMagick's `format` of the region.
std::string regionFormat(const std::filesystem::path& png, const ScreenBox& region,
                         const std::string& format) {
    return shellOutput("convert '" + png.string() + "'" + crop(region) + " -format '" + format +
                       "' info:");
}

// Edges are inclusive: inside an outer box at 0,0 that is 100 wide and 28 high, a box at x 72 that
// is 28 wide holds, since 72 + 28 = 100 ≤ 100.
bool holds(const ScreenBox& outer, const ScreenBox& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

} // namespace

bool DisplayUnderTest::available() {
    // The accessibility check starts Python, so it runs once, at the first call, and is reused;
    // the registry daemon is accepted at either of two install paths.
    static const bool accessibility =
        installed("dbus-daemon") &&
        !shellOutput("/usr/bin/python3 -c 'import gi; gi.require_version(\"Atspi\", \"2.0\"); "
                     "from gi.repository import Atspi; print(1)' 2>/dev/null")
             .empty() &&
        (std::filesystem::exists("/usr/libexec/at-spi2-registryd") ||
         std::filesystem::exists("/usr/lib/at-spi2-core/at-spi2-registryd"));
    // Unlike the accessibility part, these tool lookups run again on every call.
    return installed("Xvfb") && installed("trayer") && installed("xdotool") &&
           installed("import") && accessibility;
}

DisplayUnderTest::DisplayUnderTest() {
    // Xvfb writes its display number into this pipe's write end (-displayfd) once it accepts
    // clients, and keepOpen hands that end to the child.
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) {
        throw std::runtime_error("no pipe for Xvfb");
    }
    // The `command -v` output ends with a newline, which the argv below cuts off.
    const auto xvfb = shellOutput("command -v Xvfb");
    server_ = std::make_unique<ChildProcess>(ChildProcess::Start{
        // -noreset: an X server resets when its last client leaves, refusing the clients that
        // connect meanwhile. The tray host, connecting while one of the test's looks (xdotool)
        // ended, was refused and never came, and no icon was ever docked.
        .argv = {xvfb.substr(0, xvfb.find('\n')), "-displayfd", std::to_string(pipe[1]), "-screen",
                 "0", std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                 "tcp", "-noreset"},
        .keepOpen = pipe[1]});
    ::close(pipe[1]);
    // This process closed its copy of the write end just above, so if Xvfb dies before writing,
    // read sees end-of-file instead of blocking.
    const auto number = readDisplayNumber(pipe[0]);
    ::close(pipe[0]);
    if (number.empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    // A reported "1" gives the display name ":1".
    name_ = ":" + number;
    // trayer's stderr goes to this file so that a failed start can quote it in the exception.
    const auto trayErrors = session_.path() / "tray-errors";
    // The shell sets DISPLAY for trayer alone, and exec replaces the shell, so tray_ is the trayer
    // process itself.
    tray_ = std::make_unique<ChildProcess>(ChildProcess::Start{
        .argv = {"/bin/sh", "-c",
                 "DISPLAY=" + name_ +
                     " exec trayer --edge top --align right --widthtype request --height " +
                     std::to_string(trayHeight) + " --tint 0xdddddd --transparent true --alpha 0"},
        .error = trayErrors});
    // The tray host is ready once its panel is shown.
    if (!waitUntil(
            [this] {
                // The wait also stops as soon as trayer exits; the running check after the wait
                // tells a shown panel from a dead tray host. It polls every 50 ms for at most
                // patience.
                return !tray_->running() ||
                       !run("search --onlyvisible --classname '^panel$'").empty();
            },
            patience, std::chrono::milliseconds(50)) ||
        !tray_->running()) {
        throw std::runtime_error("the tray host did not start: " + readText(trayErrors));
    }
    // Started last because the session takes name_.
    startAccessibilitySession();
}

// The session's bus listens in a folder that the agent's user may enter but not list, and the
// socket's name is printed only into a folder of the test's own.
void DisplayUnderTest::startAccessibilitySession() {
    // Mode 0711: other users may reach the socket by its path but cannot list the folder to learn
    // its name.
    std::filesystem::permissions(bus_.path(), std::filesystem::perms::owner_all |
                                                  std::filesystem::perms::group_exec |
                                                  std::filesystem::perms::others_exec);
    // The session program's stdout, where it prints the bus address as one line.
    const auto address = session_.path() / "address";
    accessibility_ = std::make_unique<ChildProcess>(
        ChildProcess::Start{.argv = {VELTRANE_TESTKIT_ACCESSIBILITY "/accessibility-session", name_,
                                     bus_.path().string()},
                            .output = address,
                            .error = session_.path() / "errors"});
    // Waits for a whole line; a timeout is not checked here, because an empty address below throws
    // instead.
    waitUntil([&] { return readText(address).find('\n') != std::string::npos; }, patience,
              std::chrono::milliseconds(50));
    const auto printed = readText(address);
    busAddress_ = printed.substr(0, printed.find('\n'));
    if (busAddress_.empty()) {
        throw std::runtime_error("no accessibility session: " +
                                 readText(session_.path() / "errors"));
    }
}

std::vector<std::string> DisplayUnderTest::sessionEnvironment() const {
    return {"DISPLAY=" + name_, "DBUS_SESSION_BUS_ADDRESS=" + busAddress_,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"};
}

// Each xdotool call goes through here; stderr is discarded, so a failed command returns "".
std::string DisplayUnderTest::run(const std::string& arguments) const {
    return shellOutput("DISPLAY=" + name_ + " xdotool " + arguments + " 2>/dev/null");
}

void DisplayUnderTest::click(int x, int y) const {
    // xdotool chains the commands: the pointer moves to absolute screen coordinates, then button 1
    // clicks there.
    run("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

void DisplayUnderTest::clickIn(const std::string& window, int x, int y) const {
    // With --window the coordinates are relative to that window.
    run("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " click 1");
}

void DisplayUnderTest::pressKey(const std::string& window, const std::string& key) const {
    // --sync waits until the window has the focus, so the key does not reach the window that had
    // it before.
    run("windowfocus --sync " + window + " key --window " + window + " " + key);
}

void DisplayUnderTest::pressKeys(const std::string& window, const std::string& keys) const {
    // With window "" and keys "Tab Tab space" this runs "key --delay 60 Tab Tab space", with 60 ms
    // between keys and no focus change.
    run((window.empty() ? "" : "windowfocus --sync " + window + " ") + "key --delay 60 " + keys);
}

void DisplayUnderTest::type(const std::string& window, const std::string& text) const {
    // The text is passed in single quotes, each character 10 ms apart.
    run("windowfocus --sync " + window + " type --delay 10 '" + text + "'");
}

std::string DisplayUnderTest::window(const std::string& title) const {
    // The regex is anchored, so only an exact title matches; of several matches the first id is
    // kept.
    const auto found = run("search --onlyvisible --name '^" + title + "$'");
    return found.substr(0, found.find('\n'));
}

std::optional<ScreenBox> DisplayUnderTest::geometry(const std::string& window) const {
    ScreenBox box;
    // --shell prints WINDOW=, X=, Y=, WIDTH= and HEIGHT= lines; whitespace in the format matches
    // the newlines, and %*d skips the id. Fewer than four values read, as with empty output, gives
    // none.
    const auto found = std::sscanf(run("getwindowgeometry --shell " + window).c_str(),
                                   "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &box.x, &box.y,
                                   &box.width, &box.height);
    return found == 4 ? std::optional(box) : std::nullopt;
}

// The tray host's panel is the window that it docks the icons' windows into.
std::optional<ScreenBox> DisplayUnderTest::trayIcon(const std::string& windowClass) const {
    // The first icon in xdotool's search order.
    const auto icons = trayIcons(windowClass);
    return icons.empty() ? std::nullopt : std::optional(icons.front());
}

std::vector<ScreenBox> DisplayUnderTest::trayIcons(const std::string& windowClass) const {
    // The panel is the first visible window of class "panel"; without its geometry no icon can be
    // placed, so the result is empty.
    const auto panels = run("search --onlyvisible --classname '^panel$'");
    const auto panel = geometry(panels.substr(0, panels.find('\n')));
    if (!panel) {
        return {};
    }
    std::vector<ScreenBox> icons;
    // The application's own windows share the class but lie outside the panel; the holds test
    // drops them.
    std::istringstream windows(run("search --onlyvisible --class '^" + windowClass + "$'"));
    for (std::string id; std::getline(windows, id);) {
        if (const auto box = geometry(id); box && holds(*panel, *box)) {
            icons.push_back(*box);
        }
    }
    return icons;
}

std::string DisplayUnderTest::waitForWindow(const std::string& title,
                                            std::chrono::milliseconds limit) const {
    std::string found;
    // Polls every 100 ms; found keeps the last lookup, so it is "" after a timeout.
    waitUntil(
        [&] {
            found = window(title);
            return !found.empty();
        },
        limit, std::chrono::milliseconds(100));
    return found;
}

void DisplayUnderTest::screenshot(const std::filesystem::path& png) const {
    // -window root captures the whole screen.
    shellOutput("DISPLAY=" + name_ + " import -window root '" + png.string() + "'");
}

void DisplayUnderTest::screenshot(const std::filesystem::path& png, const ScreenBox& region) const {
    // The crop is applied at capture, so the file holds the region only.
    shellOutput("DISPLAY=" + name_ + " import -window root" + crop(region) + " '" + png.string() +
                "'");
}

bool DisplayUnderTest::drawsSomething(const std::filesystem::path& png, const ScreenBox& region) {
    // fx:standard_deviation is scaled to 0–1, and a single-colour region gives 0; only above 0.01
    // counts. Empty output from convert gives false without passing "" to stod, which would throw.
    const auto deviation = regionFormat(png, region, "%[fx:standard_deviation]");
    return !deviation.empty() && std::stod(deviation) > 0.01;
}

std::string DisplayUnderTest::signature(const std::filesystem::path& png, const ScreenBox& region) {
    // %# is ImageMagick's hash of the image's pixels.
    return regionFormat(png, region, "%#");
}

} // namespace veltrane::testing
