#include "agent/ui/StatusQMenu.hpp"

#include <QLabel>
#include <QStyle>
#include <QWidgetAction>

namespace veltrane::agent::ui {
namespace {

// A menu reads "&" as the mark of a shortcut; a title is shown as it stands.
QString withoutShortcutMarks(const QString& title) {
    return QString(title).replace('&', "&&");
}

QAction* grayAction(QMenu& menu, const QString& title) {
    auto* action = new QWidgetAction(&menu);
    auto* label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    // A disabled item's text is dimmed by the style; a gray one keeps the system gray, slanted so
    // that it does not pass for a dimmed one.
    label->setStyleSheet("color: #8E8E93; font-style: italic;");
    const int horizontal = menu.style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, &menu) +
                           menu.style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu) +
                           20;
    label->setContentsMargins(horizontal, 3, 12, 3);
    action->setDefaultWidget(label);
    action->setText(withoutShortcutMarks(title));
    action->setEnabled(false);
    action->setProperty(grayItemProperty, true);
    return action;
}

} // namespace

QMenu* buildStatusQMenu(const std::vector<MenuItem>& items,
                        const std::function<void(MenuAction)>& onAction) {
    auto* menu = new QMenu;
    for (const auto& item : items) {
        const auto title = QString::fromStdString(item.title);
        switch (item.style) {
        case MenuItem::Style::separator:
            menu->addSeparator();
            continue;
        case MenuItem::Style::gray:
            menu->addAction(grayAction(*menu, title));
            continue;
        case MenuItem::Style::plain:
            break;
        }
        auto* action = menu->addAction(withoutShortcutMarks(title));
        action->setEnabled(item.enabled());
        if (!item.keyEquivalent.empty()) {
            action->setShortcut(
                QKeySequence("Ctrl+" + QString::fromStdString(item.keyEquivalent).toUpper()));
        }
        if (item.action) {
            QObject::connect(action, &QAction::triggered, menu,
                             [onAction, chosen = *item.action] { onAction(chosen); });
        }
    }
    return menu;
}

} // namespace veltrane::agent::ui
