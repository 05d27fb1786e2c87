#pragma once

#include "testkit/ChildProcess.hpp"
#include "testkit/TemporaryFolder.hpp"
#include "testkit/WaitUntil.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::testing {

// A region of the screen, in pixels.
struct ScreenBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int middleX() const { return x + width / 2; }
    int middleY() const { return y + height / 2; }
};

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
    // The icon that the tray host has docked for the application whose windows are of that
    // class; none while there is none.
    std::optional<ScreenBox> trayIcon(const std::string& windowClass) const;
    // Every such icon docked, one for each application of that class running.
    std::vector<ScreenBox> trayIcons(const std::string& windowClass) const;

    void click(int x, int y) const;
    void click(const ScreenBox& box) const { click(box.middleX(), box.middleY()); }
    // At x, y of the window.
    void clickIn(const std::string& window, int x, int y) const;
    void pressKey(const std::string& window, const std::string& key) const;
    // Focuses the window (none: the focus stays where it is, as with an open menu), then presses
    // the keys ("Tab Tab space") or types the text (no ').
    void pressKeys(const std::string& window, const std::string& keys) const;
    void type(const std::string& window, const std::string& text) const;
    // The identifier of a window with this title that is shown; "" when none is.
    std::string window(const std::string& title) const;
    // The same once it is shown, or "" after the limit.
    std::string waitForWindow(const std::string& title,
                              std::chrono::milliseconds limit = patience) const;
    // The window's place on the screen; none when it has none.
    std::optional<ScreenBox> geometry(const std::string& window) const;
    void screenshot(const std::filesystem::path& png) const;
    // Of that region only.
    void screenshot(const std::filesystem::path& png, const ScreenBox& region) const;
    // Whether that region of a screenshot holds more than one colour.
    static bool drawsSomething(const std::filesystem::path& png, const ScreenBox& region);
    // A digest of that region's pixels: equal for regions drawn alike.
    static std::string signature(const std::filesystem::path& png, const ScreenBox& region);

private:
    std::string run(const std::string& arguments) const;
    void startAccessibilitySession();

    std::string name_;
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> tray_;
    TemporaryFolder bus_;     // the session bus's socket only
    TemporaryFolder session_; // what the session and the tray host print
    std::unique_ptr<ChildProcess> accessibility_;
    std::string busAddress_;
};

} // namespace veltrane::testing
