#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

// The Settings window's alerts, prompts and open panels, in one place for it and its tool tabs.
// Every one is a Qt dialog of its own (never a native one) opened without a modal loop of its
// own, so that the event loop, and a test driving it, answers it like a user.
namespace veltrane::settings_window::dialogs {

enum class AlertStyle { Informational, Warning, Critical };

// An alert with one "OK" button, shown once the current event has been handled: as a sheet on
// the window while it is shown, else application-modal.
void showAlert(QWidget* window, AlertStyle style, const QString& title, const QString& text);

struct TextPrompt {
    QString title;
    QString informativeText;
    QString acceptButton;
    QString cancelButton;
    QString placeholder;
};

// Asks for one line of text; `accepted` gets it when the first button ends the prompt.
void askText(QWidget* window, const TextPrompt& prompt,
             std::function<void(const QString&)> accepted);

struct OpenPanel {
    QString message;
    QString prompt;
    bool chooseFolder = false; // an application bundle, which is a folder on this machine
    QStringList nameFilters;   // none: any file
    QString startFolder;
};

// A panel of its own for one file (or folder); `chosen` gets the path when the user confirms.
void chooseFile(QWidget* window, const OpenPanel& panel,
                std::function<void(const QString& path)> chosen);

} // namespace veltrane::settings_window::dialogs
