#include "agent/ui/AgentMain.hpp"

#include "agent/AgentLock.hpp"
#include "agent/ui/FileIcon.hpp"
#include "agent/ui/MacOSUpdaterApp.hpp"
#include "agent/ui/SelfUpdateWindow.hpp"
#include "platform/TerminationRequests.hpp"

#include <QApplication>
#include <QMetaObject>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <unistd.h>

namespace veltrane::agent::ui {
namespace {

constexpr const char* noDisplayLine = "❌ No display for the menu-bar agent in this session";

// Whether the windowing system names a display for this session, as Qt reads it to connect.
bool sessionHasDisplay() {
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("DISPLAY");
}

// Said in the log and, for a start from a terminal, on standard error.
void reportNoDisplay(const platform::Platform& mac) {
    mac.log.write(noDisplayLine);
    std::cerr << noDisplayLine << std::endl;
}

// What happens when the display named does not answer, while the application connects.
struct Unreachable {
    std::function<void()> report;
    int status = 0;
    QtMessageHandler previous = nullptr;
};
Unreachable unreachable;

void exitWhenUnreachable(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    if (type != QtFatalMsg) {
        unreachable.previous(type, context, message);
        return;
    }
    unreachable.report();
    std::cout.flush();
    std::fflush(nullptr);
    ::_exit(unreachable.status);
}

// The application on the session's display. Qt aborts when that display does not answer; then
// `report` runs and the process exits with `status` instead.
std::unique_ptr<QApplication> connectToDisplay(int& argc, char** argv, std::function<void()> report,
                                               int status) {
    unreachable = {std::move(report), status, qInstallMessageHandler(&exitWhenUnreachable)};
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(unreachable.previous);
    unreachable = {};
    return application;
}

void describeApplication(const platform::Platform& mac) {
    QApplication::setApplicationName("Veltrane");
    QApplication::setWindowIcon(iconReadWhenDrawn(QString::fromStdString(
        mac.paths.onHost(mac.paths.bundleResources() + "/Logo.png").string())));
}

} // namespace

int runAgent(const platform::Platform& mac, int argc, char** argv,
             const AgentCollaborators& collaborators) {
    // Held until the process ends; before anything of the agent starts, so that a second one
    // ends having done nothing.
    const auto lock = claimAgentLock(mac);
    if (lock.anotherAgentRuns) {
        return 0;
    }
    if (!sessionHasDisplay()) {
        reportNoDisplay(mac);
        return 1;
    }
    const auto application = connectToDisplay(
        argc, argv, [&] { reportNoDisplay(mac); }, 1);
    QApplication::setQuitOnLastWindowClosed(false);
    describeApplication(mac);
    MacOSUpdaterApp agent(mac, collaborators);
    // launchd's bootout, a kill or a terminal's end: the agent ends as its Quit ends it.
    const platform::TerminationRequests endRequests([](int) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    });
    agent.launch();
    const int status = QApplication::exec();
    agent.terminate();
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
    const auto application = connectToDisplay(
        argc, argv, [] {}, 0);
    describeApplication(mac);
    SelfUpdateWindow window(mac);
    // The command line's check is asked for.
    window.showResult(result, CheckStart::asked);
    return QApplication::exec();
}

} // namespace veltrane::agent::ui
