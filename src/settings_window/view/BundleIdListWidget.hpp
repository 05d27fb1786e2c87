#pragma once

#include "settings_window/model/BundleIdList.hpp"

#include <QWidget>
#include <memory>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace veltrane::settings_window {

// The editable list of bundle identifiers with its "+" and "−" buttons. "+" asks for an
// identifier in a prompt; a row is edited in place. Not editable: the buttons are disabled and
// the rows cannot be changed, but the list still scrolls and selects.
class BundleIdListWidget final : public QWidget {
public:
    BundleIdListWidget(std::shared_ptr<BundleListModel> model, bool editable);

    QListWidget* list() const { return list_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }

private:
    void reload();
    void addRow();
    void removeRow();
    void rowEdited(QListWidgetItem* item);

    std::shared_ptr<BundleListModel> model_;
    bool editable_;
    QListWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
};

} // namespace veltrane::settings_window
