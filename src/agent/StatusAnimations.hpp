#pragma once

#include "agent/AgentLoop.hpp"
#include "agent/StatusItem.hpp"

#include <array>
#include <chrono>
#include <functional>
#include <memory>

namespace veltrane::agent {

namespace animation {
inline constexpr std::chrono::milliseconds spinnerInterval{83};
inline constexpr double spinnerStepDegrees = 30;
inline constexpr std::chrono::milliseconds checkmarkDuration{2000};
inline constexpr std::chrono::milliseconds waveInterval{60};
inline constexpr int waveFrames = 36; // three swings
inline constexpr std::array<double, 12> waveAngles = {-18, -10, -4, 0, 4,  10,
                                                      18,  10,  4,  0, -4, -10};
} // namespace animation

// The status item's own animations: the spinner while a check runs, the green check mark when
// it ends up to date, and the welcome wave, once per process. Main thread, except stopSpinner.
class StatusAnimations {
public:
    // rebuildStatusMenu draws the agent's state and attaches its menu; isUpToDate reads what the
    // last check recorded.
    StatusAnimations(AgentLoop& loop, StatusItem& item, std::function<bool()> isUpToDate,
                     std::function<void()> rebuildStatusMenu);

    // On the next turn of the loop: the spinner turns, without a menu, and then `then` runs.
    void startSpinner(std::function<void()> then);
    // From any thread: on the next turn, the spinner stops and the state is drawn, through the
    // check mark when the Mac is up to date.
    void stopSpinner();
    void showUpToDateCheckmark();
    void playWelcomeWaveAnimation();
    // The icon of the Terms of Service state: the wave the first time, afterwards the hand as the
    // wave left it, so that the end of a check does not leave another state's image.
    void showWelcomeHand();

    double spinnerAngle() const { return spinnerAngle_; }

private:
    StatusImage waveFrame(int frame) const;
    void beginSpinnerAnimation(const std::function<void()>& then);
    void finishSpinner();

    AgentLoop& loop_;
    StatusItem& item_;
    std::function<bool()> isUpToDate_;
    std::function<void()> rebuildStatusMenu_;
    std::unique_ptr<Timer> animationTimer_;
    double spinnerAngle_ = 0;
    std::unique_ptr<Timer> checkmarkTimer_;
    std::unique_ptr<Timer> waveAnimationTimer_;
    bool hasPlayedWaveAnimation_ = false;
    int waveFrame_ = 0;
};

} // namespace veltrane::agent
