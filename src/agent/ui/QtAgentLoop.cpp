#include "agent/ui/QtAgentLoop.hpp"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace veltrane::agent::ui {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer(QObject& context, std::chrono::milliseconds interval, bool repeats,
            std::function<void()> tick)
        : timer_(new QTimer(&context)) {
        timer_->setSingleShot(!repeats);
        timer_->setInterval(interval);
        // A tick may destroy this timer; the callback it runs is its own copy.
        QObject::connect(timer_, &QTimer::timeout, timer_, [tick = std::move(tick)] {
            const auto copy = tick;
            copy();
        });
        timer_->start();
    }
    // Never deleted at once: the timer may be inside its own tick.
    ~QtTimer() override {
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
        }
    }

private:
    QPointer<QTimer> timer_;
};

} // namespace

void QtAgentLoop::post(std::function<void()> work) {
    QMetaObject::invokeMethod(&context_, std::move(work), Qt::QueuedConnection);
}

std::unique_ptr<Timer> QtAgentLoop::startTimer(std::chrono::milliseconds interval, bool repeats,
                                               std::function<void()> tick) {
    return std::make_unique<QtTimer>(context_, interval, repeats, std::move(tick));
}

} // namespace veltrane::agent::ui
