#pragma once

#include <QWidget>
#include <functional>

class QDateTimeEdit;
class QLineEdit;
class QStackedLayout;

namespace veltrane::settings_window {

// A date or time picker that can hold no value. Without one it shows an empty field with a
// placeholder until the user starts giving one, by clicking into it, typing a digit or stepping
// with the arrow keys; the picker then takes the field's place, showing the value it starts from,
// which counts as chosen. Moving the focus through the field chooses nothing.
class OptionalDateTimeEdit final : public QWidget {
public:
    // Takes the picker, set up with its start value; `chosen` is called whenever the user gives it
    // a value, the first one included.
    OptionalDateTimeEdit(QDateTimeEdit* picker, bool holdsValue, const QString& placeholder,
                         std::function<void()> chosen);

    QDateTimeEdit* picker() const { return picker_; }
    // Shown while the picker holds no value.
    QLineEdit* emptyField() const { return empty_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reveal(Qt::FocusReason reason);

    QDateTimeEdit* picker_;
    QLineEdit* empty_;
    QStackedLayout* stack_;
    std::function<void()> chosen_;
};

} // namespace veltrane::settings_window
