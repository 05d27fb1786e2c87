#pragma once

#include "settings_window/model/Prompts.hpp"

#include <deque>
#include <mutex>
#include <ostream>
#include <vector>

namespace veltrane::settings_window {

// So that a test's failure shows the alert's words.
inline void PrintTo(const Alert& alert, std::ostream* out) {
    *out << "{\"" << alert.title << "\": \"" << alert.body << "\"}";
}

} // namespace veltrane::settings_window

namespace veltrane::testing {

// Prompts a test answers: each panel is answered at once with the next scripted choice (none
// left: cancelled), unless the test holds it to answer later; alerts and delayed work are recorded,
// and an alert that waits for its dismissal is dismissed at once.
class FakePrompts final : public settings_window::Prompts {
public:
    void choosePath(const settings_window::FilePanel& panel,
                    std::function<void(std::optional<std::string>)> chosen) override {
        panels.push_back(panel);
        if (holdPanels) {
            held.push_back(std::move(chosen));
            return;
        }
        if (choices.empty()) {
            return; // cancelled
        }
        auto choice = std::move(choices.front());
        choices.pop_front();
        chosen(std::move(choice));
    }
    void showAlert(const settings_window::Alert& alert) override {
        const std::lock_guard lock(mutex_);
        alerts_.push_back(alert);
    }
    void showAlert(const settings_window::Alert& alert, std::function<void()> dismissed) override {
        showAlert(alert);
        dismissed();
    }
    void confirm(const settings_window::Confirmation& question,
                 std::function<void(bool)> answered) override {
        questions.push_back(question);
        answered(confirmAnswer);
    }
    void runLater(std::chrono::milliseconds delay, std::function<void()> work) override {
        later.emplace_back(delay, std::move(work));
    }

    std::vector<settings_window::Alert> alerts() const {
        const std::lock_guard lock(mutex_);
        return alerts_;
    }

    std::deque<std::optional<std::string>> choices; // Mac paths
    bool holdPanels = false;
    std::vector<std::function<void(std::optional<std::string>)>> held;
    bool confirmAnswer = true;
    std::vector<settings_window::FilePanel> panels;
    std::vector<settings_window::Confirmation> questions;
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> later;

private:
    mutable std::mutex mutex_;
    std::vector<settings_window::Alert> alerts_;
};

} // namespace veltrane::testing
