#include "settings_window/view/Dialogs.hpp"

#include "agent/ui/PlainText.hpp"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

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

// A text of more lines than this, such as a tool's whole output, would grow a message box past
// the screen with its buttons: it scrolls in a field of this height instead.
constexpr int shownLines = 15;
constexpr int charactersOfALine = 80;

bool isLong(const QString& text) {
    return text.count(u'\n') >= shownLines || text.size() > shownLines * charactersOfALine;
}

// Qt's label of the box's informative text, which setTextFormat leaves as it is: made after
// the label of the box's text, which may say the same.
QLabel* informativeLabel(const QMessageBox* box) {
    if (box->informativeText().isEmpty()) {
        return nullptr;
    }
    const auto labels = box->findChildren<QLabel*>();
    const auto label = std::find_if(labels.rbegin(), labels.rend(), [box](const QLabel* each) {
        return each->text() == box->informativeText();
    });
    return label == labels.rend() ? nullptr : *label;
}

// Puts the informative text into a read-only field that scrolls, in its label's place.
void scrollInformativeText(QMessageBox* box, QLabel* label) {
    auto* field = new QPlainTextEdit(box->informativeText());
    field->setObjectName("alertText");
    field->setReadOnly(true);
    field->setMinimumWidth(charactersOfALine * field->fontMetrics().averageCharWidth());
    field->setFixedHeight(shownLines * field->fontMetrics().lineSpacing() +
                          2 * (field->frameWidth() + qRound(field->document()->documentMargin())));
    // The layout hands back the label's item, which the caller owns.
    if (std::unique_ptr<QLayoutItem> replaced{box->layout()->replaceWidget(label, field)}) {
        label->hide();
    } else {
        delete field;
    }
}

// A message box as the Mac's alerts are: the title as the message, the text below it; a sheet
// on the window while it is shown (a hidden one would hide the box with it), else
// application-modal.
QMessageBox* messageBox(QWidget* window, AlertStyle style, const QString& title,
                        const QString& text) {
    const bool sheet = window && window->isVisible();
    auto* box = new QMessageBox(iconOf(style), title, title, QMessageBox::NoButton,
                                sheet ? window : nullptr);
    box->setInformativeText(text);
    // The texts carry paths, settings and tools' output.
    agent::ui::showPlainText(*box);
    if (auto* label = informativeLabel(box); label && isLong(text)) {
        scrollInformativeText(box, label);
    }
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(sheet ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

} // namespace

void showAlert(QWidget* window, AlertStyle style, const QString& title, const QString& text,
               const QString& button, std::function<void()> dismissed) {
    QMetaObject::invokeMethod(
        qApp,
        [window = QPointer<QWidget>(window), style, title, text, button,
         dismissed = std::move(dismissed)] {
            auto* alert = messageBox(window, style, title, text);
            alert->setObjectName("alert");
            alert->addButton(button, QMessageBox::AcceptRole);
            if (dismissed) {
                QObject::connect(alert, &QDialog::finished, alert,
                                 [dismissed](int) { dismissed(); });
            }
            alert->show();
        },
        Qt::QueuedConnection);
}

void confirm(QWidget* window, AlertStyle style, const QString& title, const QString& text,
             const QString& confirmButton, const QString& cancelButton,
             std::function<void(bool)> answered) {
    auto* question = messageBox(window, style, title, text);
    question->setObjectName("confirmation");
    auto* confirming = question->addButton(confirmButton, QMessageBox::DestructiveRole);
    question->addButton(cancelButton, QMessageBox::RejectRole);
    QObject::connect(question, &QDialog::finished, question,
                     [question, confirming, answered = std::move(answered)](int) {
                         answered(question->clickedButton() == confirming);
                     });
    question->show();
}

void askText(QWidget* window, const TextPrompt& prompt,
             std::function<void(const QString&)> accepted) {
    auto* dialog = new QDialog(window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(prompt.title);
    auto* layout = new QVBoxLayout(dialog);
    auto* title = agent::ui::plainLabel(prompt.title);
    auto font = title->font();
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    layout->addWidget(agent::ui::plainLabel(prompt.informativeText));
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

void choosePath(QWidget* window, const PathPanel& panel,
                std::function<void(const QString& path)> chosen) {
    using Kind = PathPanel::Kind;
    auto* dialog = new QFileDialog(window, panel.title.isEmpty() ? panel.message : panel.title,
                                   panel.startFolder);
    dialog->setObjectName("filePanel");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::NonModal);
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()); grid && !panel.title.isEmpty()) {
        // The non-native panel has no message line of its own: one below its fields.
        auto* message = agent::ui::plainLabel(panel.message);
        message->setObjectName("panelMessage");
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
    dialog->setLabelText(QFileDialog::Accept, panel.prompt);
    dialog->setAcceptMode(panel.kind == Kind::Save ? QFileDialog::AcceptSave
                                                   : QFileDialog::AcceptOpen);
    switch (panel.kind) {
    case Kind::OpenFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
    case Kind::OpenFolder:
        dialog->setFileMode(QFileDialog::Directory);
        break;
    case Kind::Save:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(panel.proposedName);
        break;
    }
    if (!panel.nameFilters.isEmpty()) {
        dialog->setNameFilters(panel.nameFilters);
    }
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& path) { chosen(path); });
    dialog->show();
}

} // namespace veltrane::settings_window::dialogs
