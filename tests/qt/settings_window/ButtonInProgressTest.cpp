/*
 * Tests that a token from disableWhileInProgress keeps disabled every button that followInProgress
 * registered under the token's object name, including buttons built after the token was taken.
 * Releasing the token enables them again: at once on the main thread, or only once the event loop
 * runs when it is released on another thread. A button with an empty name is held only by its own
 * token.
 */
#include "settings_window/view/ButtonInProgress.hpp"

#include "qtkit/QtPatience.hpp"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace veltrane::settings_window {
namespace {

// Names the button for its action and registers it, as a tab does when it builds the button; the
// caller owns it.
std::unique_ptr<QPushButton> buttonFor(const char* action) {
    auto button = std::make_unique<QPushButton>("Export");
    button->setObjectName(action);
    followInProgress(button.get());
    return button;
}

// A tab is rebuilt when another section was shown: the new button of a running action must not
// start it a second time.
TEST(ButtonInProgress, HoldsEveryButtonOfTheRunningActionUntilItsTokenGoes) {
    for (const bool releasedOffTheMainThread : {false, true}) {
        SCOPED_TRACE(releasedOffTheMainThread);
        auto first = buttonFor("exportAsPKG");
        auto token = disableWhileInProgress(first.get());
        // Destroying the button that took the token shows the hold lives in the token, not in that
        // button.
        first.reset(); // the tab left
        const auto rebuilt = buttonFor("exportAsPKG");
        const auto other = buttonFor("exportSettings");
        EXPECT_FALSE(rebuilt->isEnabled());
        EXPECT_TRUE(other->isEnabled());

        if (releasedOffTheMainThread) {
            // The token is moved into the thread so its release runs there, and join makes sure
            // that release is done before the checks.
            std::thread([token = std::move(token)]() mutable { token.reset(); }).join();
            EXPECT_FALSE(rebuilt->isEnabled()) << "reached through the main loop only";
            // qWaitFor spins the event loop until the button is enabled again or qtPatience runs
            // out.
            EXPECT_TRUE(QTest::qWaitFor([&] { return rebuilt->isEnabled(); }, testing::qtPatience));
        } else {
            token.reset();
            EXPECT_TRUE(rebuilt->isEnabled());
        }
        // A button built after the release starts enabled, so no hold is left for the name.
        EXPECT_TRUE(buttonFor("exportAsPKG")->isEnabled());
    }
}

TEST(ButtonInProgress, AButtonWithoutANameIsItsOwnAction) {
    QPushButton first("One");
    QPushButton second("Two");
    auto token = disableWhileInProgress(&first);
    // Both buttons have empty names, and the second stays enabled, so empty names are not grouped.
    followInProgress(&second);
    EXPECT_FALSE(first.isEnabled());
    EXPECT_TRUE(second.isEnabled());
    token.reset();
    EXPECT_TRUE(first.isEnabled());
}

} // namespace
} // namespace veltrane::settings_window
