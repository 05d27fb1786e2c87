#pragma once

#include "platform/Platform.hpp"
#include "settings_window/model/Prompts.hpp"
#include "settings_window/view/SettingsTexts.hpp"

class QWidget;

namespace veltrane::settings_window {

// The window's prompts over its dialogs: panels that start in the home folder of the user the
// process runs as and answer with Mac paths, alerts with the localised "OK".
class DialogPrompts final : public Prompts {
public:
    DialogPrompts(const platform::Platform& mac, const SettingsTexts& text, QWidget* window)
        : mac_(mac), ok_(text(okButton)), window_(window) {}

    void choosePath(const FilePanel& panel,
                    std::function<void(std::optional<std::string>)> chosen) override;
    void showAlert(const Alert& alert) override;
    void showAlert(const Alert& alert, std::function<void()> dismissed) override;
    void confirm(const Confirmation& question, std::function<void(bool)> answered) override;
    void runLater(std::chrono::milliseconds delay, std::function<void()> work) override;

private:
    platform::Platform mac_;
    QString ok_; // looked up here: alerts may come from any thread
    QWidget* window_;
};

} // namespace veltrane::settings_window
