#include "agent/StatusAnimations.hpp"

#include <cmath>

namespace veltrane::agent {
namespace {

constexpr std::string_view spinnerSymbolName = "arrow.clockwise";
constexpr std::string_view waveSymbolName = "hand.wave.fill";

} // namespace

StatusAnimations::StatusAnimations(AgentLoop& loop, StatusItem& item,
                                   std::function<bool()> isUpToDate,
                                   std::function<void()> rebuildStatusMenu)
    : loop_(loop), item_(item), isUpToDate_(std::move(isUpToDate)),
      rebuildStatusMenu_(std::move(rebuildStatusMenu)) {}

void StatusAnimations::startSpinner(std::function<void()> then) {
    loop_.post([this, then = std::move(then)] { beginSpinnerAnimation(then); });
}

void StatusAnimations::beginSpinnerAnimation(const std::function<void()>& then) {
    animationTimer_.reset();
    spinnerAngle_ = 0;
    item_.detachMenu();
    if (!item_.hasSymbol(spinnerSymbolName)) {
        then();
        return;
    }
    const StatusImage base{std::string(spinnerSymbolName), "Checking for updates…"};
    item_.show({base, "", Tint::none});
    animationTimer_ = loop_.startTimer(animation::spinnerInterval, true, [this, base] {
        spinnerAngle_ = std::fmod(spinnerAngle_, 360.0) + animation::spinnerStepDegrees;
        auto frame = base;
        frame.rotationDegrees = -spinnerAngle_;
        auto button = item_.button();
        button.image = frame;
        item_.show(std::move(button));
    });
    then();
}

void StatusAnimations::stopSpinner() {
    loop_.post([this] { finishSpinner(); });
}

void StatusAnimations::finishSpinner() {
    animationTimer_.reset();
    spinnerAngle_ = 0;
    if (isUpToDate_()) {
        showUpToDateCheckmark();
    } else {
        rebuildStatusMenu_();
    }
}

void StatusAnimations::showUpToDateCheckmark() {
    item_.show({StatusImage{"checkmark.circle.fill", "Up to Date", 0, false}, "", Tint::green});
    checkmarkTimer_ = loop_.startTimer(animation::checkmarkDuration, false, [this] {
        auto button = item_.button();
        button.tint = Tint::none;
        if (button.image) {
            button.image->isTemplate = true;
        }
        item_.show(std::move(button));
        rebuildStatusMenu_();
    });
}

void StatusAnimations::playWelcomeWaveAnimation() {
    if (hasPlayedWaveAnimation_ || waveAnimationTimer_) {
        return;
    }
    hasPlayedWaveAnimation_ = true;
    if (!item_.hasSymbol(waveSymbolName)) {
        return;
    }
    waveFrame_ = 0;
    waveAnimationTimer_ = loop_.startTimer(animation::waveInterval, true, [this] {
        if (waveFrame_ < animation::waveFrames) {
            auto button = item_.button();
            button.image = waveFrame(waveFrame_);
            item_.show(std::move(button));
            ++waveFrame_;
            return;
        }
        waveAnimationTimer_.reset();
        rebuildStatusMenu_();
    });
}

void StatusAnimations::showWelcomeHand() {
    if (!hasPlayedWaveAnimation_) {
        playWelcomeWaveAnimation();
        return;
    }
    if (waveAnimationTimer_ || !item_.hasSymbol(waveSymbolName)) {
        return;
    }
    auto button = item_.button();
    button.image = waveFrame(animation::waveFrames - 1);
    item_.show(std::move(button));
}

StatusImage StatusAnimations::waveFrame(int frame) const {
    return {std::string(waveSymbolName), "Welcome",
            animation::waveAngles[static_cast<std::size_t>(frame) % animation::waveAngles.size()]};
}

} // namespace veltrane::agent
