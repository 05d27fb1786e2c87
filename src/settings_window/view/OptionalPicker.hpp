#pragma once

#include <QDateEdit>
#include <QTimeEdit>

namespace veltrane::settings_window {

// A date or time picker that can hold no value. It then shows an empty field with a placeholder
// until the user starts giving one, by clicking into it, typing a digit or stepping it; it then
// shows the value it was set to, which counts as chosen and is signalled as a change. Passing
// the focus through it, scrolling over it or typing other keys chooses nothing.
template <class Picker> class OptionalPicker final : public Picker {
public:
    OptionalPicker();

    // Call once the picker is set up with the value it starts from.
    void showNoValue(const QString& placeholder);
    QSize sizeHint() const override;

protected:
    QString textFromDateTime(const QDateTime& dateTime) const override;
    void stepBy(int steps) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeValue();
    void showText();

    bool empty_ = false;
    QString placeholder_;
};

using OptionalTimeEdit = OptionalPicker<QTimeEdit>;
using OptionalDateEdit = OptionalPicker<QDateEdit>;

} // namespace veltrane::settings_window
