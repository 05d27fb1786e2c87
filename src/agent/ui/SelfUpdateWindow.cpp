#include "agent/ui/SelfUpdateWindow.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrane::agent::ui {

SelfUpdateWindow::SelfUpdateWindow(const platform::Platform& mac) : mac_(mac) {
    setWindowTitle("Veltrane Update");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedWidth(420);
    heading_ = new QLabel;
    auto font = heading_->font();
    font.setPointSize(13);
    font.setBold(true);
    heading_->setFont(font);
    detail_ = new QLabel;
    detail_->setWordWrap(true);
    releaseNotes_ = new QLabel;
    releaseNotes_->setTextFormat(Qt::RichText);
    connect(releaseNotes_, &QLabel::linkActivated, this,
            [this](const QString& link) { openAddress(link.toStdString()); });
    progress_ = new QProgressBar;
    progress_->setRange(0, 0);
    download_ = new QPushButton("Download");
    close_ = new QPushButton;
    connect(download_, &QPushButton::clicked, this, [this] {
        openAddress(downloadLink_);
        close();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close_);
    buttons->addWidget(download_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(heading_);
    column->addWidget(detail_);
    column->addWidget(releaseNotes_);
    column->addWidget(progress_);
    column->addLayout(buttons);
}

void SelfUpdateWindow::showProgress() {
    present(selfUpdateProgressTexts(), true);
}

void SelfUpdateWindow::showResult(const engine::SelfUpdateResult& result) {
    present(selfUpdateResultTexts(result), false);
}

void SelfUpdateWindow::present(const SelfUpdateTexts& texts, bool running) {
    heading_->setText(QString::fromStdString(texts.heading));
    detail_->setText(QString::fromStdString(texts.detail));
    downloadLink_ = texts.downloadLink.value_or("");
    releaseNotes_->setVisible(texts.releaseNotesLink.has_value());
    if (texts.releaseNotesLink) {
        releaseNotes_->setText("<a href=\"" +
                               QString::fromStdString(*texts.releaseNotesLink).toHtmlEscaped() +
                               "\">Release notes</a>");
    }
    progress_->setVisible(running);
    download_->setVisible(texts.downloadLink.has_value());
    download_->setDefault(texts.downloadLink.has_value());
    close_->setText(texts.downloadLink ? "Later" : (running ? "Close" : "OK"));
    close_->setDefault(!texts.downloadLink);
    adjustSize();
    QDialog::show();
    raise();
    activateWindow();
}

void SelfUpdateWindow::openAddress(const std::string& address) const {
    if (const auto opened = mac_.processes.start({"/usr/bin/open",
                                                  {address},
                                                  platform::ProcessOutput::Discard,
                                                  platform::ProcessOutput::Discard});
        !opened) {
        mac_.log.write("❌ Could not open " + address + ": " + opened.error().message);
    }
}

} // namespace veltrane::agent::ui
