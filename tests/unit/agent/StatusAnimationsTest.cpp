/*
 * Checks the frames StatusAnimations draws on a status item: the update spinner, the check mark
 * that ends an up-to-date run, and the welcome wave. The Animated fixture wires a fake loop and a
 * fake view to the item and gives the animations two callbacks, one reporting the upToDate flag
 * and one counting menu rebuilds. Time moves only through loop.advance, so each timer fires at
 * exact intervals, and every drawn frame appends to view.buttons, whose last entry image() reads.
 */
#include "agent/StatusAnimations.hpp"

#include "testkit/FakeAgent.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace veltrane::agent {
namespace {

using namespace std::chrono_literals;

// Fields initialize in this order, so view exists before item is built on it, and both exist
// before animations. The lambdas capture this and read the fields only when called.
struct Animated {
    testing::FakeAgentLoop loop;
    testing::FakeStatusView view;
    StatusItem item{view};
    bool upToDate = false;
    int rebuilds = 0;
    StatusAnimations animations{loop, item, [this] { return upToDate; }, [this] { ++rebuilds; }};

    const StatusImage& image() const { return *view.buttons.back().image; }
};

// The start callback waits for the next loop turn, and the view's menu is removed. Each 83 ms tick
// turns the arrow 30 degrees, with negative meaning clockwise: twelve ticks reach -360 and the
// thirteenth wraps to -30.
TEST(StatusAnimations, TheSpinnerTurns30DegreesClockwiseEvery83MillisecondsWithoutAMenu) {
    Animated a;
    a.view.menu = std::vector<MenuItem>{};
    bool started = false;
    a.animations.startSpinner([&] { started = true; });
    EXPECT_FALSE(started); // on the next turn of the loop
    a.loop.advance();
    EXPECT_TRUE(started);
    EXPECT_EQ(a.view.menu, std::nullopt);
    EXPECT_EQ(a.image(), (StatusImage{"arrow.clockwise", "Checking for updates…", 0, true}));
    std::vector<double> angles;
    for (int tick = 0; tick < 13; ++tick) {
        a.loop.advance(83ms);
        angles.push_back(a.image().rotationDegrees);
    }
    EXPECT_EQ(angles, (std::vector<double>{-30, -60, -90, -120, -150, -180, -210, -240, -270, -300,
                                           -330, -360, -30}));

    // A second start restarts the spinner at 0.
    a.animations.startSpinner([] {});
    a.loop.advance();
    EXPECT_EQ(a.animations.spinnerAngle(), 0);
}

// Both stops must leave one outcome. When not up to date, the pair yields two rebuilds and no
// timer. When up to date, the green check mark shows with no rebuild until exactly 2000 ms, which
// the 1999 ms and 1 ms steps pin. Then one rebuild clears the tint and restores a template image.
TEST(StatusAnimations, TheEndOfARunShowsTheGreenCheckMarkFor2SecondsWhenUpToDate) {
    for (const bool upToDate : {true, false}) {
        SCOPED_TRACE(upToDate);
        Animated a;
        a.upToDate = upToDate;
        a.animations.startSpinner([] {});
        a.loop.advance(200ms);
        // Twice, as a run that waited on a dialog stops it: from the run's own thread.
        std::thread([&] { a.animations.stopSpinner(); }).join();
        a.animations.stopSpinner();
        a.loop.advance();
        if (!upToDate) {
            EXPECT_EQ(a.rebuilds, 2);
            EXPECT_EQ(a.loop.timerIntervals(), std::vector<std::chrono::milliseconds>{});
            continue;
        }
        EXPECT_EQ(a.rebuilds, 0);
        EXPECT_EQ(a.view.buttons.back(),
                  (StatusButtonState{StatusImage{"checkmark.circle.fill", "Up to Date", 0, false},
                                     "", Tint::green}));
        a.loop.advance(1999ms);
        EXPECT_EQ(a.rebuilds, 0);
        a.loop.advance(1ms);
        EXPECT_EQ(a.rebuilds, 1);
        EXPECT_EQ(a.view.buttons.back().tint, Tint::none);
        EXPECT_TRUE(a.image().isTemplate);
        EXPECT_EQ(a.loop.timerIntervals(), std::vector<std::chrono::milliseconds>{});
    }
}

// Nothing draws until the first 60 ms tick, and 36 ticks are three passes of waveAngles. The next
// tick ends the wave with one rebuild and leaves its last frame at -10. A second play in the same
// process draws nothing, so the count stays at 36.
TEST(StatusAnimations, TheWelcomeWaveSwingsThreeTimesOncePerProcess) {
    Animated a;
    a.animations.playWelcomeWaveAnimation();
    EXPECT_TRUE(a.view.buttons.empty()); // the first tick draws
    std::vector<double> angles;
    for (int tick = 0; tick < 36; ++tick) {
        a.loop.advance(60ms);
        angles.push_back(a.image().rotationDegrees);
        EXPECT_EQ(a.image().symbol, "hand.wave.fill");
    }
    std::vector<double> expected;
    for (int swing = 0; swing < 3; ++swing) {
        expected.insert(expected.end(), animation::waveAngles.begin(), animation::waveAngles.end());
    }
    EXPECT_EQ(angles, expected);
    EXPECT_EQ(a.rebuilds, 0);
    a.loop.advance(60ms);
    EXPECT_EQ(a.rebuilds, 1);
    EXPECT_EQ(a.image().rotationDegrees, -10); // the last frame stays

    a.animations.playWelcomeWaveAnimation();
    a.loop.advance(5s);
    EXPECT_EQ(a.rebuilds, 1);
    EXPECT_EQ(a.view.buttons.size(), 36U);

    // Once another state has drawn, the welcome hand comes back as the wave left it.
    a.item.show({StatusImage{"arrow.clockwise", "Checking for updates…"}, "", Tint::none});
    a.animations.showWelcomeHand();
    a.loop.advance(5s);
    EXPECT_EQ(a.view.buttons.back(),
              (StatusButtonState{StatusImage{"hand.wave.fill", "Welcome", -10}, "", Tint::none}));
    EXPECT_EQ(a.rebuilds, 1);
}

// Without symbol drawing no frame is drawn at all, yet the spinner's start callback still runs and
// the welcome wave still draws nothing.
TEST(StatusAnimations, WithoutTheSymbolsDrawingTheRunStillStarts) {
    Animated a;
    a.view.hasSymbols = false;
    bool started = false;
    a.animations.startSpinner([&] { started = true; });
    a.loop.advance(1s);
    EXPECT_TRUE(started);
    EXPECT_TRUE(a.view.buttons.empty());
    a.animations.playWelcomeWaveAnimation();
    a.loop.advance(5s);
    EXPECT_TRUE(a.view.buttons.empty());
}

} // namespace
} // namespace veltrane::agent
