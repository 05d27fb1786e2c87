#pragma once

#include "settings_window/model/ControlModels.hpp"

#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;

namespace veltrane::settings_window {

// Two arrows that step a number one up or down within its range, never round; Qt has no such
// control of its own. Every click changes the model at once. The arrows are no Tab stops: the
// value field they drive takes the focus, and its Up and Down keys step.
class StepperWidget final : public QWidget {
public:
    StepperWidget(std::shared_ptr<StepperModel> model, std::function<void()> stepped);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    // The field showing the value: a Tab stop whose Up and Down keys step while this is enabled.
    void driveFrom(QLineEdit* field);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::shared_ptr<StepperModel> model_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace veltrane::settings_window
