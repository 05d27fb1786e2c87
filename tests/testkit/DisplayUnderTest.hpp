#pragma once

#include "testkit/ChildProcess.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::testing {

// An X display of its own (Xvfb) with a tray host (trayer) docked at its top right edge, for the
// agent's tray icon and windows, and an accessibility session (a message bus with the AT-SPI
// registry) through which a test finds the controls of the applications shown. All end with this
// object.
class DisplayUnderTest {
public:
    static constexpr int width = 1024;
    static constexpr int height = 800; // the Settings window is 770 high
    static constexpr int trayHeight = 28;

    // Whether Xvfb, trayer, xdotool, ImageMagick's import, the message bus, the AT-SPI registry
    // and its Python binding are installed; what a test says when they are not.
    static bool available();
    static constexpr const char* tools =
        "needs Xvfb, trayer, xdotool, ImageMagick, dbus-daemon, at-spi2-core and Python's AT-SPI "
        "binding";
    DisplayUnderTest();

    const std::string& name() const { return name_; } // ":N"
    // What an application on this display gets to join its accessibility session.
    std::vector<std::string> sessionEnvironment() const;
    const std::string& accessibilityBus() const { return busAddress_; }
    // The middle of the tray's first icon, the only one in these tests.
    int trayIconX() const { return width - trayHeight / 2; }
    int trayIconY() const { return trayHeight / 2; }

    void click(int x, int y) const;
    // At x, y of the window.
    void clickIn(const std::string& window, int x, int y) const;
    void pressKey(const std::string& window, const std::string& key) const;
    // Focuses the window (none: the focus stays where it is, as with an open menu), then presses
    // the keys ("Tab Tab space") or types the text (no ').
    void pressKeys(const std::string& window, const std::string& keys) const;
    void type(const std::string& window, const std::string& text) const;
    // The identifier of a window with this title that is shown; "" when none is.
    std::string window(const std::string& title) const;
    // The width of the widest window shown whose class is `windowClass`; 0 when none is.
    int widestWindowWidth(const std::string& windowClass) const;
    // The same once it is shown, or "" after the limit.
    std::string waitForWindow(const std::string& title,
                              std::chrono::milliseconds limit = std::chrono::seconds(20)) const;
    void screenshot(const std::filesystem::path& png) const;
    // Whether that region of a screenshot holds more than one colour.
    static bool drawsSomething(const std::filesystem::path& png, int x, int y, int w, int h);
    // A digest of that region's pixels: equal for regions drawn alike.
    static std::string signature(const std::filesystem::path& png, int x, int y, int w, int h);

private:
    std::string run(const std::string& arguments) const;
    void startAccessibilitySession();

    std::string name_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> tray_;
    TemporaryFolder bus_;     // the session bus's socket only
    TemporaryFolder session_; // what the session prints
    std::unique_ptr<ChildProcess> accessibility_;
    std::string busAddress_;
};

} // namespace veltrane::testing
