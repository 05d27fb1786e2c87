// Makes a picture of each settings tab of the Settings window, as the README shows them:
//   veltrane_settings_window_pictures FOLDER
// The window shows the default settings of a small simulated Mac, on the offscreen platform
// unless the caller chose another.
#include "settings/SettingsLoader.hpp"
#include "settings_window/view/SettingsWindowController.hpp"
#include "testkit/InProcessMac.hpp"

#include <QApplication>
#include <QListWidget>
#include <cstdlib>
#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    using namespace veltrane;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: veltrane_settings_window_pictures FOLDER\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    testing::InProcessMac mac;
    const auto platform = mac.platform();
    settings_window::SettingsWindowController controller({platform, {}, {}, {}});
    controller.presentSettings(*settings::AppSettingsLoader(platform).load());
    auto* sidebar = controller.window()->findChild<QListWidget*>("sidebar");
    const char* names[] = {"main", "nudge", "branding", "major"};
    for (int section = 0; section < 4; ++section) {
        sidebar->setCurrentRow(section);
        QApplication::processEvents();
        const auto file = folder / ("settings-" + std::string(names[section]) + ".png");
        if (!controller.window()->grab().save(QString::fromStdString(file.string()))) {
            std::cerr << "cannot write " << file << "\n";
            return 1;
        }
        std::cout << file.string() << "\n";
    }
    return 0;
}
