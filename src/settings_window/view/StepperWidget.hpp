#pragma once

#include "settings_window/model/ControlModels.hpp"

#include <QWidget>
#include <functional>
#include <memory>

class QToolButton;

namespace veltrane::settings_window {

// Two arrows that step a number one up or down within its range, never round; Qt has no such
// control of its own. Every click changes the model at once.
class StepperWidget final : public QWidget {
public:
    StepperWidget(std::shared_ptr<StepperModel> model, std::function<void()> stepped);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

private:
    std::shared_ptr<StepperModel> model_;
    QToolButton* up_;
    QToolButton* down_;
};

} // namespace veltrane::settings_window
