#pragma once

#include "platform/Platform.hpp"
#include "tools/ToolPrompts.hpp"

#include <QPointer>
#include <QWidget>

// The tools' panels and alerts in Qt: non-native file dialogs opened with open() as windows of
// their own, and message boxes queued on the main loop, a sheet (window-modal) on the host's
// window while it has one and application-modal otherwise. One file, so that the Settings
// window's own seam can take its place.
namespace veltrane::tools::tabs {

class QtToolPrompts final : public ToolPrompts {
public:
    // Panels start in the home folder of the user the process runs as.
    explicit QtToolPrompts(const platform::Platform& mac, QWidget* window = nullptr)
        : mac_(mac), window_(window) {}

    void setWindow(QWidget* window) { window_ = window; }

    void choosePath(const FilePanel& panel,
                    std::function<void(std::optional<std::string>)> chosen) override;
    void showAlert(const Alert& alert) override;
    void confirm(const Confirmation& question, std::function<void(bool)> answered) override;
    void runLater(std::chrono::milliseconds delay, std::function<void()> work) override;

private:
    platform::Platform mac_;
    QPointer<QWidget> window_;
};

} // namespace veltrane::tools::tabs
