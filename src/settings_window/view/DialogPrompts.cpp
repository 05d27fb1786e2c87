#include "settings_window/view/DialogPrompts.hpp"

#include "settings_window/model/HostPaths.hpp"
#include "settings_window/view/Dialogs.hpp"

#include <QTimer>

namespace veltrane::settings_window {
namespace {

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

void DialogPrompts::choosePath(const FilePanel& panel,
                               std::function<void(std::optional<std::string>)> chosen) {
    const auto user = mac_.users.processUser();
    dialogs::choosePath(window_,
                        {.kind = panel.chooseFolder ? dialogs::PathPanel::Kind::OpenFolder
                                                    : dialogs::PathPanel::Kind::Save,
                         .title = qt(panel.title),
                         .message = qt(panel.message),
                         .prompt = qt(panel.prompt),
                         .proposedName = qt(panel.proposedName),
                         .startFolder = qt(mac_.paths.onHost(user ? user->home : "/").string())},
                        [paths = &mac_.paths, chosen = std::move(chosen)](const QString& path) {
                            chosen(macPathOfHostPath(*paths, path.toStdString()));
                        });
}

void DialogPrompts::showAlert(const Alert& alert) {
    dialogs::showAlert(window_, alert.style, qt(alert.title), qt(alert.body), ok_);
}

void DialogPrompts::showAlert(const Alert& alert, std::function<void()> dismissed) {
    dialogs::showAlert(window_, alert.style, qt(alert.title), qt(alert.body), ok_,
                       std::move(dismissed));
}

void DialogPrompts::confirm(const Confirmation& question, std::function<void(bool)> answered) {
    dialogs::confirm(window_, question.style, qt(question.title), qt(question.body),
                     qt(question.confirmButton), qt(question.cancelButton), std::move(answered));
}

void DialogPrompts::runLater(std::chrono::milliseconds delay, std::function<void()> work) {
    QTimer::singleShot(delay, window_, std::move(work));
}

} // namespace veltrane::settings_window
