#pragma once

#include "settings_window/model/Prompts.hpp"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

// The Settings window's alerts, prompts and panels, in one place for it and its tool tabs. Every
// one is a Qt dialog of its own (never a native one) that runs no modal loop of its own, so that
// the event loop, and a test driving it, answers it like a user. An alert or question is a sheet
// (window-modal) on the window while it is shown, else application-modal.
namespace veltrane::settings_window::dialogs {

// An alert with one button, shown once the current event has been handled; `dismissed`, when
// set, runs once it has been closed. May be called from any thread; the window must outlive the
// call.
void showAlert(QWidget* window, AlertStyle style, const QString& title, const QString& text,
               const QString& button = "OK", std::function<void()> dismissed = {});

// A question with a confirming button (a destructive action) and a cancelling one, in this
// order; `answered` gets true for the confirming one, false however else it ends.
void confirm(QWidget* window, AlertStyle style, const QString& title, const QString& text,
             const QString& confirmButton, const QString& cancelButton,
             std::function<void(bool confirmed)> answered);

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

struct PathPanel {
    enum class Kind {
        OpenFile,
        OpenFolder, // also an application bundle, which is a folder on this machine
        Save,
    };
    Kind kind = Kind::OpenFile;
    QString title = {}; // none: the message is the panel's title
    QString message = {};
    QString prompt = {};          // the confirming button
    QString proposedName = {};    // save panels only
    QStringList nameFilters = {}; // none: any file
    QString startFolder = {};
};

// A panel for one file or folder, as a window of its own beside the Settings window; `chosen`
// gets the path on this machine when the user confirms, and nothing follows a cancel.
void choosePath(QWidget* window, const PathPanel& panel,
                std::function<void(const QString& path)> chosen);

} // namespace veltrane::settings_window::dialogs
