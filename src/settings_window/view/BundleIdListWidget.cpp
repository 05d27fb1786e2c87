#include "settings_window/view/BundleIdListWidget.hpp"

#include "settings_window/view/Dialogs.hpp"
#include "settings_window/view/TabParts.hpp"
#include "support/Expected.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace veltrane::settings_window {

BundleIdListWidget::BundleIdListWidget(std::shared_ptr<BundleListModel> model, bool editable)
    : model_(std::move(model)), editable_(editable), list_(new QListWidget),
      add_(new QPushButton("+")), remove_(new QPushButton("\u2212")) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    list_->setFixedHeight(90);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setEditTriggers(editable ? QAbstractItemView::DoubleClicked |
                                          QAbstractItemView::EditKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
    auto font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    list_->setFont(font);
    layout->addWidget(list_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    for (auto* button : {add_, remove_}) {
        button->setFixedSize(24, 22);
        button->setEnabled(editable);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    setFixedSize(300, 116);

    reload();
    connect(add_, &QPushButton::clicked, this, &BundleIdListWidget::addRow);
    connect(remove_, &QPushButton::clicked, this, &BundleIdListWidget::removeRow);
    connect(list_, &QListWidget::itemChanged, this, &BundleIdListWidget::rowEdited);
}

void BundleIdListWidget::reload() {
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const auto& item : model_->items()) {
        auto* row = new QListWidgetItem(QString::fromStdString(item), list_);
        if (editable_) {
            row->setFlags(row->flags() | Qt::ItemIsEditable);
        }
    }
}

void BundleIdListWidget::addRow() {
    dialogs::askText(window(),
                     {"Add Bundle ID",
                      "Enter a macOS app Bundle ID (e.g. com.apple.systempreferences)", "Add",
                      "Cancel", "com.example.app"},
                     [self = QPointer(this)](const QString& typed) {
                         if (self && self->model_->add(typed.toStdString())) {
                             self->reload();
                             self->list_->setCurrentRow(self->list_->count() - 1);
                         }
                     });
}

// The selected row only: Qt's current row stays set without a selection, after a Ctrl+click
// deselects it or when focus comes into the list by the keyboard.
void BundleIdListWidget::removeRow() {
    const auto selected = list_->selectedItems();
    if (selected.size() == 1 &&
        model_->remove(static_cast<std::size_t>(list_->row(selected.front())))) {
        reload();
    }
}

void BundleIdListWidget::rowEdited(QListWidgetItem* item) {
    const auto row = static_cast<std::size_t>(list_->row(item));
    // Whether the edit was taken or not, the row shows what the model kept: the trimmed text, or
    // the identifier kept when the edit left nothing.
    ignoreResult(model_->edit(row, item->text().toStdString()));
    const QSignalBlocker quiet(list_);
    item->setText(QString::fromStdString(model_->items().at(row)));
}

} // namespace veltrane::settings_window
