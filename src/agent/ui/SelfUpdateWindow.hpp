#pragma once

#include "agent/SelfUpdateTexts.hpp"
#include "platform/PlatformFwd.hpp"

#include <QDialog>

class QLabel;
class QPushButton;
class QProgressBar;

namespace veltrane::agent::ui {

// The result window of the application's own update check: while it runs, then up to date, a new
// version with Download and Later, or what went wrong. Download and Release Notes open the
// release's addresses with the system's default handler. Every text is shown as plain text.
class SelfUpdateWindow final : public QDialog {
public:
    explicit SelfUpdateWindow(const platform::Platform& mac);

    void showProgress();
    void showResult(const engine::SelfUpdateResult& result, CheckStart start);

    QLabel& heading() const { return *heading_; }
    QLabel& detail() const { return *detail_; }
    QPushButton& downloadButton() const { return *download_; }
    QPushButton& closeButton() const { return *close_; }
    QPushButton& releaseNotesButton() const { return *releaseNotes_; }

private:
    void present(const SelfUpdateTexts& texts, bool running);
    void openAddress(const std::string& address) const;

    const platform::Platform& mac_;
    QLabel* heading_;
    QLabel* detail_;
    QPushButton* releaseNotes_;
    QProgressBar* progress_;
    QPushButton* download_;
    QPushButton* close_;
    std::string downloadLink_;
    std::string releaseNotesLink_;
};

} // namespace veltrane::agent::ui
