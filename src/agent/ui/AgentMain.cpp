#include "agent/ui/AgentMain.hpp"

#include "agent/ui/FileIcon.hpp"
#include "agent/ui/MacOSUpdaterApp.hpp"
#include "agent/ui/SelfUpdateWindow.hpp"

#include <QApplication>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace veltrane::agent::ui {
namespace {

// Whether the windowing system names a display for this session, as Qt reads it to connect.
bool sessionHasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("DISPLAY");
}

void describeApplication(const platform::Platform& mac) {
    QApplication::setApplicationName("Veltrane");
    QApplication::setWindowIcon(iconReadWhenDrawn(QString::fromStdString(
        mac.paths.onHost(mac.paths.bundleResources() + "/Logo.png").string())));
}

} // namespace

int runAgent(const platform::Platform& mac, int argc, char** argv,
             const AgentCollaborators& collaborators) {
    if (!sessionHasDisplay()) {
        mac.log.write("❌ No display for the menu-bar agent in this session");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    describeApplication(mac);
    MacOSUpdaterApp agent(mac, collaborators);
    agent.launch();
    const int status = QApplication::exec();
    if (agent.busy()) {
        // A check still runs on a thread of its own and uses what would be destroyed now.
        std::cout.flush();
        std::fflush(nullptr);
        ::_exit(status);
    }
    return status;
}

int showSelfUpdateResult(const platform::Platform& mac, int argc, char** argv,
                         const engine::SelfUpdateResult& result) {
    if (!sessionHasDisplay()) {
        return 0;
    }
    QApplication application(argc, argv);
    describeApplication(mac);
    SelfUpdateWindow window(mac);
    // The command line's check is asked for.
    window.showResult(result, CheckStart::asked);
    return QApplication::exec();
}

} // namespace veltrane::agent::ui
