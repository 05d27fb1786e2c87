#include "settings_window/view/StepperWidget.hpp"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltrane::settings_window {

StepperWidget::StepperWidget(std::shared_ptr<StepperModel> model, std::function<void()> stepped)
    : model_(std::move(model)), up_(new QToolButton), down_(new QToolButton) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const auto arrow = [&](QToolButton* button, Qt::ArrowType type, int direction) {
        button->setArrowType(type);
        button->setFixedSize(16, 11);
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, direction, stepped] {
            model_->step(direction);
            stepped();
        });
    };
    arrow(up_, Qt::UpArrow, +1);
    arrow(down_, Qt::DownArrow, -1);
}

void StepperWidget::driveFrom(QLineEdit* field) {
    field->setFocusPolicy(Qt::TabFocus);
    field->installEventFilter(this);
}

bool StepperWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isEnabled()) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            (key == Qt::Key_Up ? up_ : down_)->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace veltrane::settings_window
