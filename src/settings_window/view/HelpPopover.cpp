#include "settings_window/view/HelpPopover.hpp"

#include "settings_window/view/TabParts.hpp"

#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltrane::settings_window {

QToolButton* helpButton(const QString& text) {
    auto* button = new QToolButton;
    button->setText("?");
    button->setObjectName("mainSettingsInfo");
    // Named for what it shows: the text's first line, without its colon.
    button->setAccessibleName(parts::spokenName(text.section('\n', 0, 0)));
    QObject::connect(button, &QToolButton::clicked, button, [button, text] {
        auto* popover = new QFrame(button, Qt::Popup);
        popover->setObjectName("mainSettingsInfoPopover");
        popover->setAttribute(Qt::WA_DeleteOnClose);
        popover->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(popover);
        layout->setContentsMargins(12, 12, 12, 12);
        auto* label = new QLabel(text);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFixedWidth(300);
        label->setFont(parts::systemFont(13));
        layout->addWidget(label);
        popover->move(button->mapToGlobal(QPoint(0, button->height())));
        popover->show();
    });
    return button;
}

} // namespace veltrane::settings_window
