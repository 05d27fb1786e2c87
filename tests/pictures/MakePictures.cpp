// Makes every picture of the README into the folder it is given: runs the agent of a fresh
// simulated Mac three days past its deadline on a display of its own with a tray host, as a user
// meets it on a first launch, and reaches the menu, its items and the Settings window's sections
// by name, as the end-to-end tests do.
#include "testkit/AccessibleControls.hpp"
#include "testkit/AgentUnderTest.hpp"
#include "testkit/WaitUntil.hpp"

#include <csignal>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

// A Mac whose update-information service says that macOS 15.2 came out eight days ago, and whose
// service ends with it.
struct PastDeadlineMac : MacUnderTest {
    PastDeadlineMac() { remake({"--scenario", "past-deadline"}); }
    ~PastDeadlineMac() {
        const auto pid = readText(onHost("/private/var/db/simulated-service/service.pid"));
        if (!pid.empty()) {
            ::kill(std::stoi(pid), SIGTERM);
        }
    }
    PastDeadlineMac(const PastDeadlineMac&) = delete;
    PastDeadlineMac& operator=(const PastDeadlineMac&) = delete;
};

void require(bool held, const std::string& what) {
    if (!held) {
        throw std::runtime_error(what);
    }
}
void require(const std::string& failed) {
    require(failed.empty(), failed);
}

class Pictures {
public:
    explicit Pictures(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
    }

    // The region, once it draws something other than `unlike` and two looks in a row find it
    // drawn alike; its signature.
    std::string take(const std::string& name, const ScreenBox& region,
                     const std::string& unlike = "") const {
        const auto picture = folder_ / (name + ".png");
        const ScreenBox whole{0, 0, region.width, region.height};
        std::string last;
        const bool settled = waitUntil(
            [&] {
                display.screenshot(picture, region);
                const auto drawn = DisplayUnderTest::signature(picture, whole);
                return std::exchange(last, drawn) == drawn && drawn != unlike &&
                       DisplayUnderTest::drawsSomething(picture, whole);
            },
            patience, 250ms);
        require(settled, name + " did not settle");
        std::cout << picture.string() << '\n';
        return last;
    }
    // The same of the window of that title, once shown.
    std::string takeWindow(const std::string& name, const std::string& title,
                           const std::string& unlike = "") const {
        const auto window = display.waitForWindow(title);
        require(!window.empty(), "no window " + title);
        const auto box = display.geometry(window);
        require(box.has_value(), "no place of " + title);
        return take(name, *box, unlike);
    }
    // The tray icon's menu once it is the one after the agreement, which offers the settings:
    // the agent builds it anew soon after it logs the agreement. An earlier one is closed.
    ShownMenu menu() const {
        std::optional<ShownMenu> shown;
        const auto agreed = [&] {
            shown = controls.openTrayMenu("Veltrane");
            if (shown && !shown->item("Settings…")) {
                display.pressKeys("", "Escape");
                shown.reset();
            }
            return shown.has_value();
        };
        require(waitUntil(agreed, patience, 100ms), "the tray icon's menu did not open");
        return *shown;
    }

    DisplayUnderTest display;
    AccessibleControls controls{display};

private:
    std::filesystem::path folder_;
};

void makePictures(const std::filesystem::path& folder) {
    Pictures pictures(folder);
    const PastDeadlineMac mac;
    const AgentUnderTest agent(mac, pictures.display);
    const auto& controls = pictures.controls;

    pictures.takeWindow("terms-of-service", "Veltrane Terms of Service");
    require(controls.press("check box", "I have read and agree to the Terms of Service"));
    require(controls.press("push button", "Agree"));
    require(agent.waitForLogLine("✅ Terms of Service agreed"), "the terms were not agreed");
    require(agent.waitForLogLine("📊 Updated update status"), "the launch's check did not end");

    const auto menu = pictures.menu();
    pictures.take("menu", {DisplayUnderTest::width - 420, 0, 420, 170});
    require(controls.choose(menu, "About"));
    pictures.takeWindow("about", "About Veltrane");

    require(controls.choose(pictures.menu(), "Settings…"));
    // Each section's picture once the window no longer shows the one before.
    std::string shown;
    for (const auto& [name, section] : {std::pair{"settings-main", "Main Settings"},
                                        {"settings-nudge", "Nudge Settings"},
                                        {"settings-branding", "Branding Settings"},
                                        {"settings-major", "Major Settings"},
                                        {"tools-export", "Export Settings"},
                                        {"tools-command-line", "Command Line"},
                                        {"tools-extras", "Extras"},
                                        {"tools-help", "Help"}}) {
        require(controls.click("list item", section));
        shown = pictures.takeWindow(name, "Veltrane Settings", shown);
    }
}

} // namespace
} // namespace veltrane::testing

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: veltrane-pictures FOLDER\n";
        return 2;
    }
    if (!veltrane::testing::DisplayUnderTest::available()) {
        std::cerr << veltrane::testing::DisplayUnderTest::tools << '\n';
        return 1;
    }
    try {
        veltrane::testing::makePictures(argv[1]);
    } catch (const std::exception& failed) {
        std::cerr << "No pictures: " << failed.what() << '\n';
        return 1;
    }
    return 0;
}
