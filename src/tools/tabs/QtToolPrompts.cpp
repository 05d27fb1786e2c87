#include "tools/tabs/QtToolPrompts.hpp"

#include "tools/HostPath.hpp"
#include "tools/ToolTexts.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace veltrane::tools::tabs {
namespace {

QMessageBox::Icon iconOf(AlertStyle style) {
    switch (style) {
    case AlertStyle::Informational:
        return QMessageBox::Information;
    case AlertStyle::Warning:
        return QMessageBox::Warning;
    case AlertStyle::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

QMessageBox* messageBox(AlertStyle style, const std::string& title, const std::string& body,
                        QWidget* window) {
    auto* box = new QMessageBox(iconOf(style), QString::fromStdString(title), QString(),
                                QMessageBox::NoButton, window);
    box->setObjectName("toolAlert");
    box->setInformativeText(QString::fromStdString(body));
    box->setText(QString::fromStdString(title));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

} // namespace

void QtToolPrompts::choosePath(const FilePanel& panel,
                               std::function<void(std::optional<std::string>)> chosen) {
    auto* dialog = new QFileDialog(window_, QString::fromStdString(panel.title));
    dialog->setObjectName("toolFilePanel");
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    // The non-native dialog has no message line of its own; its location label carries it.
    dialog->setLabelText(QFileDialog::LookIn, QString::fromStdString(panel.message));
    dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(panel.prompt));
    if (const auto user = mac_.users.processUser()) {
        dialog->setDirectory(QString::fromStdString(mac_.paths.onHost(user->home).string()));
    }
    if (panel.chooseFolder) {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(QString::fromStdString(panel.proposedName));
    }
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [this, dialog, chosen = std::move(chosen)](int result) {
                         const auto files = dialog->selectedFiles();
                         if (result != QDialog::Accepted || files.isEmpty()) {
                             chosen(std::nullopt);
                             return;
                         }
                         // Outside the Mac nothing can be named to its tools: as cancelled.
                         chosen(macPathOf(mac_.paths, files.front().toStdString()));
                     });
    dialog->open();
}

void QtToolPrompts::showAlert(const Alert& alert) {
    QMetaObject::invokeMethod(
        qApp,
        [this, alert] {
            const settings::Localization texts(mac_);
            auto* box = messageBox(alert.style, alert.title, alert.body, window_);
            box->addButton(QString::fromStdString(localized(texts, okButton)),
                           QMessageBox::AcceptRole);
            box->open();
        },
        Qt::QueuedConnection);
}

void QtToolPrompts::confirm(const Confirmation& question, std::function<void(bool)> answered) {
    auto* box = messageBox(question.style, question.title, question.body, window_);
    box->setObjectName("toolConfirmation");
    auto* confirming = box->addButton(QString::fromStdString(question.confirmButton),
                                      QMessageBox::DestructiveRole);
    box->addButton(QString::fromStdString(question.cancelButton), QMessageBox::RejectRole);
    QObject::connect(box, &QDialog::finished, box,
                     [box, confirming, answered = std::move(answered)](int) {
                         answered(box->clickedButton() == confirming);
                     });
    box->open();
}

void QtToolPrompts::runLater(std::chrono::milliseconds delay, std::function<void()> work) {
    QTimer::singleShot(delay, qApp, std::move(work));
}

} // namespace veltrane::tools::tabs
