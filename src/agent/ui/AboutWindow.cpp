#include "agent/ui/AboutWindow.hpp"

#include "agent/AboutTexts.hpp"
#include "agent/ui/PlainText.hpp"
#include "platform/Platform.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

namespace veltrane::agent::ui {
namespace {

QLabel* textLabel(QWidget& parent, const std::string& text, int points, bool bold, bool secondary) {
    auto* label = plainLabel(QString::fromStdString(text), &parent);
    auto font = label->font();
    font.setPointSize(points);
    font.setBold(bold);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter);
    if (secondary) {
        auto palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label->setPalette(palette);
    }
    return label;
}

} // namespace

AboutWindow::AboutWindow(const platform::Platform& mac) : mac_(mac) {
    setWindowTitle("About Veltrane");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(260, 218);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setLayout(new QVBoxLayout);
    rebuildContent();
    // Once: a later opening shows it where it was left.
    if (const auto* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void AboutWindow::rebuildContent() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    while (auto* item = column->takeAt(0)) {
        delete item;
    }
    for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        delete child;
    }
    column->setContentsMargins(16, 20, 16, 16);
    column->setSpacing(0);

    const auto texts = aboutTexts(mac_);
    auto* icon = new QLabel(this);
    const QPixmap logo(QString::fromStdString(
        mac_.paths.onHost(mac_.paths.bundleResources() + "/Logo.png").string()));
    icon->setPixmap(
        logo.isNull() ? logo : logo.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setFixedSize(64, 64);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(textLabel(*this, texts.name, 17, true, false));
    column->addSpacing(4);
    column->addWidget(textLabel(*this, texts.version, 12, false, true));
    column->addSpacing(8);
    column->addWidget(textLabel(*this, texts.nudge, 11, false, true));
    column->addSpacing(3);
    column->addWidget(textLabel(*this, texts.notifier, 11, false, true));
    column->addStretch();
}

} // namespace veltrane::agent::ui
