#include "settings_window/view/ButtonInProgress.hpp"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <map>
#include <vector>

namespace veltrane::settings_window {
namespace {

using Buttons = std::vector<QPointer<QAbstractButton>>;

// The buttons of each running action, by its name; main thread only.
std::map<QString, Buttons>& running() {
    static std::map<QString, Buttons> actions;
    return actions;
}

void enable(const Buttons& buttons) {
    for (const auto& button : buttons) {
        if (button) {
            button->setEnabled(true);
        }
    }
}

} // namespace

InProgress disableWhileInProgress(QAbstractButton* button) {
    button->setEnabled(false);
    const auto action = button->objectName();
    // A button without a name is its own action.
    Buttons held{button};
    if (!action.isEmpty()) {
        running()[action] = held;
    }
    return std::shared_ptr<const void>(nullptr, [action, held](const void*) {
        const auto release = [action, held] {
            if (action.isEmpty()) {
                enable(held);
                return;
            }
            if (const auto found = running().find(action); found != running().end()) {
                enable(found->second);
                running().erase(found);
            }
        };
        // Off the main thread the buttons are reached through the main loop only.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            release();
        } else {
            QMetaObject::invokeMethod(QCoreApplication::instance(), release, Qt::QueuedConnection);
        }
    });
}

void followInProgress(QAbstractButton* button) {
    if (const auto found = running().find(button->objectName());
        !button->objectName().isEmpty() && found != running().end()) {
        button->setEnabled(false);
        found->second.emplace_back(button);
    }
}

} // namespace veltrane::settings_window
