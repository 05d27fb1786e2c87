#pragma once

#include "agent/DetachedThreads.hpp"
#include "agent/OffMainThread.hpp"
#include "agent/ui/QtAgentLoop.hpp"
#include "qtkit/QtPatience.hpp"

#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

namespace veltrane::testing {

// The agent's main loop and background as the windows under test use them: Qt's event loop, and
// jobs on threads of their own. Its owner calls finish() before what the jobs use goes.
class WindowThreads {
public:
    agent::OffMainThread offMainThread(platform::Log& log) { return {loop_, background_, log}; }
    bool busy() const { return background_.busy(); }
    // Runs the event loop until no job runs, and what they posted back has run.
    void finish() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !background_.busy(); }, qtPatience))
            << "a job still ran";
        QCoreApplication::processEvents();
    }

private:
    QObject context_;
    agent::ui::QtAgentLoop loop_{context_};
    agent::DetachedThreads background_;
};

} // namespace veltrane::testing
