#include "settings_window/view/Dialogs.hpp"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace veltrane::settings_window::dialogs {
namespace {

QMessageBox::Icon iconOf(AlertStyle style) {
    switch (style) {
    case AlertStyle::Informational:
        return QMessageBox::Information;
    case AlertStyle::Warning:
        return QMessageBox::Warning;
    case AlertStyle::Critical:
        break;
    }
    return QMessageBox::Critical;
}

// A sheet needs a window to hang from; a hidden one would hide the dialog with it.
QWidget* sheetParent(QWidget* window) {
    return window && window->isVisible() ? window : nullptr;
}

} // namespace

void showAlert(QWidget* window, AlertStyle style, const QString& title, const QString& text) {
    QTimer::singleShot(0, [window = QPointer<QWidget>(window), style, title, text] {
        // As the Mac's alerts: the title as the message, the text below it.
        auto* alert =
            new QMessageBox(iconOf(style), title, title, QMessageBox::Ok, sheetParent(window));
        alert->setInformativeText(text);
        alert->button(QMessageBox::Ok)->setText("OK");
        alert->setAttribute(Qt::WA_DeleteOnClose);
        if (alert->parentWidget()) {
            alert->open(); // window-modal, a sheet
        } else {
            alert->setWindowModality(Qt::ApplicationModal);
            alert->show();
        }
    });
}

void askText(QWidget* window, const TextPrompt& prompt,
             std::function<void(const QString&)> accepted) {
    auto* dialog = new QDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(prompt.title);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(prompt.title);
    auto font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(new QLabel(prompt.informativeText));
    auto* field = new QLineEdit;
    field->setPlaceholderText(prompt.placeholder);
    field->setFixedSize(320, 24);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(prompt.acceptButton, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(prompt.cancelButton, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(dialog, &QDialog::accepted, dialog,
                     [field, accepted = std::move(accepted)] { accepted(field->text()); });
    field->setFocus();
    dialog->open();
}

void chooseFile(QWidget* window, const OpenPanel& panel,
                std::function<void(const QString& path)> chosen) {
    auto* dialog = new QFileDialog(window, panel.message, panel.startFolder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(panel.chooseFolder ? QFileDialog::Directory : QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::Accept, panel.prompt);
    if (!panel.nameFilters.isEmpty()) {
        dialog->setNameFilters(panel.nameFilters);
    }
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& path) { chosen(path); });
    dialog->open();
}

} // namespace veltrane::settings_window::dialogs
