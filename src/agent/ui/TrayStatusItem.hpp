#pragma once

#include "agent/StatusItem.hpp"
#include "agent/ui/SymbolImages.hpp"

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <optional>
#include <vector>

namespace veltrane::agent::ui {

// The status item as a tray icon. A click shows the menu, as a click on a menu-bar item does. The
// title, which a tray icon has no place for, is drawn as a badge on the icon and read in the
// tooltip after the accessibility text.
class TrayStatusItem final : public StatusItemView {
public:
    TrayStatusItem(const SymbolImages& symbols, std::function<void(MenuAction)> onAction);
    ~TrayStatusItem() override;

    bool hasSymbol(std::string_view symbol) const override { return symbols_.has(symbol); }
    void showButton(const StatusButtonState& button) override;
    void attachMenu(const std::vector<MenuItem>& items) override;
    void detachMenu() override;

    QSystemTrayIcon& trayIcon() { return tray_; }
    // The menu a click shows now; null while detached.
    QMenu* menu() const { return menu_; }

private:
    // A menu that is open is never replaced under the user's pointer: the change waits until it
    // closes. None: detach.
    void replaceMenu(std::optional<std::vector<MenuItem>> items);

    const SymbolImages& symbols_;
    std::function<void(MenuAction)> onAction_;
    QSystemTrayIcon tray_;
    QPointer<QMenu> menu_;
    std::optional<std::optional<std::vector<MenuItem>>> waiting_;
};

// The colour template images are drawn in.
QColor templateColour();

} // namespace veltrane::agent::ui
