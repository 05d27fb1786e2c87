#include "agent/ui/TrayStatusItem.hpp"

#include "agent/ui/StatusQMenu.hpp"

#include <QApplication>
#include <QCursor>
#include <QPalette>
#include <QTimer>

namespace veltrane::agent::ui {
namespace {

constexpr int iconPixels = 64;

} // namespace

QColor templateColour() {
    return QApplication::palette().color(QPalette::WindowText);
}

TrayStatusItem::TrayStatusItem(const SymbolImages& symbols,
                               std::function<void(MenuAction)> onAction)
    : symbols_(symbols), onAction_(std::move(onAction)) {
    QObject::connect(&tray_, &QSystemTrayIcon::activated, &tray_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason != QSystemTrayIcon::Trigger || !menu_) {
                             return;
                         }
                         // Below the icon, as a menu-bar item's menu opens.
                         const auto icon = tray_.geometry();
                         menu_->popup(icon.isValid() ? icon.bottomLeft() + QPoint(0, 1)
                                                     : QCursor::pos());
                     });
}

TrayStatusItem::~TrayStatusItem() {
    delete menu_;
}

void TrayStatusItem::showButton(const StatusButtonState& button) {
    QImage image;
    if (button.image) {
        image = symbols_.render(*button.image, button.tint, templateColour(), iconPixels);
    }
    const auto title = QString::fromStdString(button.title).trimmed();
    if (!image.isNull() && !title.isEmpty()) {
        image = withBadge(image, title);
    }
    if (image.isNull()) {
        return;
    }
    tray_.setIcon(QIcon(QPixmap::fromImage(image)));
    auto tip =
        button.image ? QString::fromStdString(button.image->accessibilityDescription) : QString();
    if (!title.isEmpty()) {
        tip += (tip.isEmpty() ? "" : " ") + title;
    }
    tray_.setToolTip(tip);
    tray_.show();
}

void TrayStatusItem::attachMenu(const std::vector<MenuItem>& items) {
    replaceMenu(items);
}

void TrayStatusItem::detachMenu() {
    replaceMenu(std::nullopt);
}

void TrayStatusItem::replaceMenu(std::optional<std::vector<MenuItem>> items) {
    if (menu_ && menu_->isVisible()) {
        const bool alreadyWaiting = waiting_.has_value();
        waiting_ = std::move(items);
        if (!alreadyWaiting) {
            QObject::connect(menu_, &QMenu::aboutToHide, &tray_, [this] {
                // After the menu has finished hiding and handled its click.
                QTimer::singleShot(0, &tray_, [this] {
                    if (auto next = std::exchange(waiting_, std::nullopt)) {
                        replaceMenu(std::move(*next));
                    }
                });
            });
        }
        return;
    }
    QMenu* previous = menu_;
    menu_ = items ? buildStatusQMenu(*items, onAction_) : nullptr;
    tray_.setContextMenu(menu_);
    if (previous) {
        previous->deleteLater();
    }
}

} // namespace veltrane::agent::ui
