#pragma once

#include "platform/Platform.hpp"
#include "settings/SettingsTree.hpp"

#include <functional>
#include <ostream>

namespace veltrane::agent {

// One update check of the agent on the caller's thread: the Major Mode engine when it is on and
// the Mac runs a major release below the target, the minor engine unless the major one handled
// the run. A value that a background job can own.
class EngineDispatch {
public:
    // stopSpinner: handed to the engines, which call it before a reminder they wait for.
    EngineDispatch(const platform::Platform& mac, std::ostream& standardOutput,
                   std::function<void()> stopSpinner)
        : mac_(mac), standardOutput_(standardOutput), stopSpinner_(std::move(stopSpinner)) {}

    // Runs the check to its end, then stops the spinner, also when the check throws, which it
    // passes on.
    void performRun(const settings::AppSettings& settings) const;

private:
    platform::Platform mac_;
    std::ostream& standardOutput_;
    std::function<void()> stopSpinner_;
};

} // namespace veltrane::agent
