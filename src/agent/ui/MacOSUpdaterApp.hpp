#pragma once

#include "agent/AgentServices.hpp"
#include "agent/AppDelegate.hpp"
#include "agent/DetachedThreads.hpp"
#include "agent/ui/QtAgentLoop.hpp"
#include "agent/ui/QtAgentWindows.hpp"
#include "agent/ui/SymbolImages.hpp"
#include "agent/ui/TrayStatusItem.hpp"

#include <QObject>

namespace veltrane::agent::ui {

// The menu-bar agent's application object: it owns the agent's parts for the life of the process,
// inside a running QApplication.
class MacOSUpdaterApp {
public:
    MacOSUpdaterApp(const platform::Platform& mac, const AgentCollaborators& collaborators);

    // The status item appears, then the launch sequence runs.
    void launch() { delegate_.applicationDidFinishLaunching(); }
    // Once the event loop has ended, before the process does.
    void terminate() { delegate_.applicationWillTerminate(); }
    // An update check, or the application's own, is still running.
    bool busy() const { return background_.busy(); }

    AppDelegate& delegate() { return delegate_; }
    TrayStatusItem& statusItem() { return tray_; }
    QtAgentWindows& windows() { return windows_; }
    NotificationCenter& notifications() { return notifications_; }

private:
    QObject context_;
    QtAgentLoop loop_{context_};
    DetachedThreads background_;
    NotificationCenter notifications_;
    SymbolImages symbols_;
    TrayStatusItem tray_;
    QtAgentWindows windows_;
    AppDelegate delegate_;
};

} // namespace veltrane::agent::ui
