#include "settings_window/view/OptionalPicker.hpp"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>

namespace veltrane::settings_window {

template <class Picker> OptionalPicker<Picker>::OptionalPicker() {
    // The field's text takes clicks before the picker does.
    this->lineEdit()->installEventFilter(this);
    // A value set by the program is a value too.
    QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (empty_) {
            empty_ = false;
            showText();
        }
    });
}

template <class Picker> void OptionalPicker<Picker>::showNoValue(const QString& placeholder) {
    placeholder_ = placeholder;
    this->lineEdit()->setPlaceholderText(placeholder);
    empty_ = true;
    showText();
    this->updateGeometry();
}

// As Qt computes its own, over the widest of the placeholder and the texts of the range's ends:
// Qt keeps its own from the first time it is asked, which may be while no text is shown.
template <class Picker> QSize OptionalPicker<Picker>::sizeHint() const {
    if (placeholder_.isEmpty()) {
        return Picker::sizeHint();
    }
    this->ensurePolished();
    const auto& metrics = this->fontMetrics();
    // A line edit draws its placeholder within 2 pixels of its sides, and elides it when cut.
    auto width = metrics.horizontalAdvance(placeholder_) + 6;
    for (const auto& end : {this->minimumDateTime(), this->maximumDateTime()}) {
        width = std::max(width, metrics.horizontalAdvance(Picker::textFromDateTime(end) + ' '));
    }
    QStyleOptionSpinBox option;
    this->initStyleOption(&option);
    const QSize content(width + 2, this->lineEdit()->sizeHint().height()); // the cursor's room
    return this->style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

template <class Picker>
QString OptionalPicker<Picker>::textFromDateTime(const QDateTime& dateTime) const {
    return empty_ ? QString() : Picker::textFromDateTime(dateTime);
}

// The first step gives the value the picker starts from.
template <class Picker> void OptionalPicker<Picker>::stepBy(int steps) {
    if (empty_) {
        takeValue();
    } else {
        Picker::stepBy(steps);
    }
}

template <class Picker> void OptionalPicker<Picker>::keyPressEvent(QKeyEvent* event) {
    if (!empty_) {
        Picker::keyPressEvent(event);
        return;
    }
    const auto text = event->text();
    if (text.size() == 1 && text.front().isDigit()) {
        takeValue();
        Picker::keyPressEvent(event); // into the first field of the value
    } else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
               event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        Picker::keyPressEvent(event);
    } else {
        event->ignore();
    }
}

template <class Picker> void OptionalPicker<Picker>::mousePressEvent(QMouseEvent* event) {
    if (empty_) {
        takeValue();
    } else {
        Picker::mousePressEvent(event);
    }
}

template <class Picker> void OptionalPicker<Picker>::wheelEvent(QWheelEvent* event) {
    if (empty_) {
        event->ignore(); // scrolls the tab instead
    } else {
        Picker::wheelEvent(event);
    }
}

template <class Picker> void OptionalPicker<Picker>::contextMenuEvent(QContextMenuEvent* event) {
    if (empty_) {
        event->ignore();
    } else {
        Picker::contextMenuEvent(event);
    }
}

template <class Picker> bool OptionalPicker<Picker>::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this->lineEdit() && empty_ && this->isEnabled() &&
        event->type() == QEvent::MouseButtonPress) {
        this->setFocus(Qt::MouseFocusReason);
        takeValue();
        return true;
    }
    return Picker::eventFilter(watched, event);
}

template <class Picker> void OptionalPicker<Picker>::takeValue() {
    empty_ = false;
    showText();
    this->setSelectedSection(this->sectionAt(0));
    // The value is unchanged, but now chosen.
    Q_EMIT this->dateTimeChanged(this->dateTime());
    Q_EMIT this->dateChanged(this->date());
    Q_EMIT this->timeChanged(this->time());
}

// Shows the text of the value, or none: setting the value anew makes the picker write its text.
template <class Picker> void OptionalPicker<Picker>::showText() {
    this->setDateTime(this->dateTime());
}

template class OptionalPicker<QTimeEdit>;
template class OptionalPicker<QDateEdit>;

} // namespace veltrane::settings_window
