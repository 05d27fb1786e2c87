/*
 * Wraps a date or time picker in a two-page stacked layout. While there is no value, a read-only
 * line edit with a placeholder stands in for the picker. The picker takes its place once the user
 * clicks the field or types a digit or a stepping key into it. An event filter on the empty field
 * catches those first inputs, and reveal switches the page, moves the focus and reports the choice
 * through chosen. Any later change to the picker's value is reported through dateTimeChanged.
 */
#include "settings_window/view/OptionalDateTimeEdit.hpp"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedLayout>
#include <algorithm>

namespace veltrane::settings_window {
namespace {

// A single digit, Up, Down, PageUp or PageDown starts a value. A letter, Tab or a modifier on its
// own does not.
bool startsAValue(const QKeyEvent& key) {
    const auto text = key.text();
    return (text.size() == 1 && text.front().isDigit()) || key.key() == Qt::Key_Up ||
           key.key() == Qt::Key_Down || key.key() == Qt::Key_PageUp ||
           key.key() == Qt::Key_PageDown;
}

} // namespace

OptionalDateTimeEdit::OptionalDateTimeEdit(QDateTimeEdit* picker, bool holdsValue,
                                           const QString& placeholder, std::function<void()> chosen)
    : picker_(picker), empty_(new QLineEdit), stack_(new QStackedLayout(this)),
      chosen_(std::move(chosen)) {
    empty_->setReadOnly(true);
    empty_->setPlaceholderText(placeholder);
    empty_->setAccessibleName(picker_->accessibleName());
    empty_->setEnabled(picker_->isEnabled());
    // Room for the placeholder beside the field's frame and margins.
    empty_->setFixedWidth(std::max(picker_->sizeHint().width(),
                                   empty_->fontMetrics().horizontalAdvance(placeholder) + 16));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    empty_->installEventFilter(this);
    stack_->addWidget(empty_);
    stack_->addWidget(picker_);
    // The empty field is added first and the picker second, and holdsValue chooses which page
    // shows at the start.
    stack_->setCurrentWidget(holdsValue ? static_cast<QWidget*>(picker_) : empty_);
    // Every change to the picker's value calls chosen, including one set by the program after
    // construction.
    connect(picker_, &QDateTimeEdit::dateTimeChanged, this, [this] { chosen_(); });
}

bool OptionalDateTimeEdit::eventFilter(QObject* watched, QEvent* event) {
    // Only events on the empty field are handled, and only while it is enabled; a disabled field
    // lets every event pass.
    if (watched != empty_ || !empty_->isEnabled()) {
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        reveal(Qt::MouseFocusReason);
        return true;
    }
    if (event->type() == QEvent::KeyPress && startsAValue(*static_cast<QKeyEvent*>(event))) {
        // From the first field of the picker, as when it is reached by Tab.
        reveal(Qt::TabFocusReason);
        // The same key is forwarded once the picker has the focus, so the digit or step lands in
        // the picker. Returning true keeps it from the read-only field.
        QCoreApplication::sendEvent(picker_, event);
        return true;
    }
    return false;
}

void OptionalDateTimeEdit::reveal(Qt::FocusReason reason) {
    stack_->setCurrentWidget(picker_);
    picker_->setFocus(reason);
    // chosen is called even though the value has not changed, because showing the start value
    // counts as choosing it.
    chosen_();
}

} // namespace veltrane::settings_window
