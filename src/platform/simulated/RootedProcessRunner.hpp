#pragma once

#include "platform/MacPaths.hpp"
#include "platform/Processes.hpp"

namespace veltrane::platform::simulated {

// Starts each tool as the executable at the root followed by its Mac path, so that a simulated Mac
// runs its stand-ins and never the host's own tools. Standard input is /dev/null.
class RootedProcessRunner final : public ProcessRunner {
public:
    explicit RootedProcessRunner(const MacPaths& paths) : paths_(paths) {}

    Expected<ProcessResult> run(const ProcessRequest& request) override;
    Expected<Done> start(const ProcessRequest& request) override;

private:
    const MacPaths& paths_;
};

} // namespace veltrane::platform::simulated
