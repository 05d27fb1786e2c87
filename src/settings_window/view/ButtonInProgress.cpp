#include "settings_window/view/ButtonInProgress.hpp"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace veltrane::settings_window {

InProgress disableWhileInProgress(QAbstractButton* button) {
    button->setEnabled(false);
    return std::shared_ptr<const void>(nullptr, [button = QPointer(button)](const void*) {
        const auto enable = [button] {
            if (button) {
                button->setEnabled(true);
            }
        };
        // Off the main thread the button is reached through the main loop only.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            enable();
        } else {
            QMetaObject::invokeMethod(QCoreApplication::instance(), enable, Qt::QueuedConnection);
        }
    });
}

} // namespace veltrane::settings_window
