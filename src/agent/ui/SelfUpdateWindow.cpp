#include "agent/ui/SelfUpdateWindow.hpp"

#include "agent/ui/PlainText.hpp"
#include "engine/NotifierDialogs.hpp"
#include "platform/Platform.hpp"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrane::agent::ui {

SelfUpdateWindow::SelfUpdateWindow(const platform::Platform& mac) : mac_(mac) {
    setWindowTitle("Veltrane Update");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedWidth(420);
    heading_ = plainLabel();
    auto font = heading_->font();
    font.setPointSize(13);
    font.setBold(true);
    heading_->setFont(font);
    detail_ = plainLabel();
    detail_->setWordWrap(true);
    // A button, not a link in a label: the address stays out of any text that is rendered.
    releaseNotes_ = new QPushButton("Release Notes");
    releaseNotes_->setFlat(true);
    connect(releaseNotes_, &QPushButton::clicked, this, [this] { openAddress(releaseNotesLink_); });
    progress_ = new QProgressBar;
    progress_->setRange(0, 0);
    download_ = new QPushButton("Download");
    close_ = new QPushButton;
    // Only the default button answers Return, not whichever has the focus.
    for (auto* button : {releaseNotes_, download_, close_}) {
        button->setAutoDefault(false);
    }
    connect(download_, &QPushButton::clicked, this, [this] {
        openAddress(downloadLink_);
        close();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::close);

    auto* notes = new QHBoxLayout;
    notes->addWidget(releaseNotes_);
    notes->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);
    buttons->addWidget(download_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(heading_);
    column->addWidget(detail_);
    column->addLayout(notes);
    column->addWidget(progress_);
    column->addLayout(buttons);
}

void SelfUpdateWindow::showProgress() {
    present(selfUpdateProgressTexts(), true);
}

void SelfUpdateWindow::showResult(const engine::SelfUpdateResult& result, CheckStart start) {
    present(selfUpdateResultTexts(result, start), false);
}

void SelfUpdateWindow::present(const SelfUpdateTexts& texts, bool running) {
    heading_->setText(QString::fromStdString(texts.heading));
    detail_->setText(QString::fromStdString(texts.detail));
    downloadLink_ = texts.downloadLink.value_or("");
    releaseNotesLink_ = texts.releaseNotesLink.value_or("");
    releaseNotes_->setVisible(texts.releaseNotesLink.has_value());
    progress_->setVisible(running);
    download_->setVisible(texts.downloadLink.has_value());
    download_->setDefault(texts.downloadIsDefault);
    close_->setText(texts.downloadLink ? "Later" : (running ? "Close" : "OK"));
    close_->setDefault(!texts.downloadIsDefault);
    auto* focused = texts.downloadIsDefault ? download_ : close_;
    adjustSize();
    QDialog::show();
    raise();
    activateWindow();
    focused->setFocus();
}

void SelfUpdateWindow::openAddress(const std::string& address) const {
    if (const auto opened = engine::startOpen(mac_, address); !opened) {
        mac_.log.write("❌ Could not open " + address + ": " + opened.error().message);
    }
}

} // namespace veltrane::agent::ui
