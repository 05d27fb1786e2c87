#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace veltrane::settings_window {

enum class AlertStyle { Informational, Warning, Critical };

// A result alert: one "OK" button, nothing follows its dismissal.
struct Alert {
    AlertStyle style = AlertStyle::Informational;
    std::string title;
    std::string body;
    friend bool operator==(const Alert&, const Alert&) = default;
};

// A question with a confirming and a cancelling button, the confirming one first.
struct Confirmation {
    AlertStyle style = AlertStyle::Warning;
    std::string title;
    std::string body;
    std::string confirmButton; // a destructive action
    std::string cancelButton;
};

// A save panel, or with chooseFolder an open panel for one folder; folders can be created and
// no file type is imposed.
struct FilePanel {
    std::string title;
    std::string message;
    std::string prompt;
    std::string proposedName; // save panels only
    bool chooseFolder = false;
    friend bool operator==(const FilePanel&, const FilePanel&) = default;
};

// The Settings window's panels, alerts and main loop, as the tools (and tests) see them. Every
// operation returns at once; answers arrive later on the main thread.
class Prompts {
public:
    virtual ~Prompts() = default;

    // Opens the panel as a window of its own; `chosen` gets the Mac path chosen (none for a place
    // outside the Mac), and is not called when the panel is cancelled.
    virtual void choosePath(const FilePanel& panel,
                            std::function<void(std::optional<std::string> macPath)> chosen) = 0;
    // Queues the alert on the main loop: a sheet on the window while it is shown, else
    // application-modal. May be called from any thread.
    virtual void showAlert(const Alert& alert) = 0;
    // The same; `dismissed` runs on the main loop once the alert has been dismissed.
    virtual void showAlert(const Alert& alert, std::function<void()> dismissed) = 0;
    // Shows the question as a sheet on the window (application-modal without one); `answered`
    // gets true for the confirming button.
    virtual void confirm(const Confirmation& question, std::function<void(bool)> answered) = 0;
    // Runs the work on the main loop once the delay has passed, never before the current event
    // has been handled.
    virtual void runLater(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

} // namespace veltrane::settings_window
