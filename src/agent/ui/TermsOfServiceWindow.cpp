#include "agent/ui/TermsOfServiceWindow.hpp"

#include "agent/TermsOfService.hpp"
#include "agent/ui/PlainText.hpp"
#include "platform/Platform.hpp"
#include "settings/Localization.hpp"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace veltrane::agent::ui {

TermsOfServiceWindow::TermsOfServiceWindow(const platform::Platform& mac, PostNotification post)
    : mac_(mac), post_(std::move(post)) {
    const settings::Localization texts(mac);
    const auto say = [&](std::string_view key, std::string_view english) {
        return QString::fromStdString(texts.text("Terms", key, english));
    };
    setWindowTitle(say("terms.windowTitle", "Veltrane Terms of Service"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(620, 520);

    auto* title = plainLabel(say("terms.titleLabel", "Veltrane Terms of Service Agreement"));
    auto font = title->font();
    font.setPointSize(15);
    font.setBold(true);
    title->setFont(font);

    text_ = new QPlainTextEdit(QString::fromStdString(loadTermsText(mac)));
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto textFont = text_->font();
    textFont.setPointSize(12);
    text_->setFont(textFont);
    text_->document()->setDocumentMargin(8);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    checkbox_ =
        new QCheckBox(say("terms.checkboxLabel", "I have read and agree to the Terms of Service"));
    agree_ = new QPushButton(say("terms.agreeButton", "Agree"));
    agree_->setFixedWidth(100);
    agree_->setEnabled(false);
    agree_->setDefault(true);
    connect(checkbox_, &QCheckBox::toggled, agree_, &QPushButton::setEnabled);
    connect(agree_, &QPushButton::clicked, this, [this] { agreeTapped(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(agree_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(text_, 1);
    column->addWidget(divider);
    column->addWidget(checkbox_);
    column->addLayout(buttons);
    placeNearTheTop();
}

void TermsOfServiceWindow::placeNearTheTop() {
    const auto* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const auto visible = screen->availableGeometry();
    move(visible.x() + (visible.width() - width()) / 2,
         visible.y() + static_cast<int>(visible.height() * 0.01));
}

void TermsOfServiceWindow::agreeTapped() {
    const bool written = writeTermsAgreement(mac_);
    close();
    if (written) {
        post_(termsOfServiceAgreed);
    } else {
        mac_.log.write("⚠️ Skipping termsOfServiceAgreed notification — plist write failed");
    }
}

} // namespace veltrane::agent::ui
