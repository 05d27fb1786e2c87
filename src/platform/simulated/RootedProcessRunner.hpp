#pragma once

#include "platform/MacPaths.hpp"
#include "platform/Processes.hpp"
#include "platform/Users.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::platform::simulated {

class Children;

// Starts each tool as the executable at the root followed by its Mac path, so that a simulated Mac
// runs its stand-ins and never the host's own tools; a program of the held bundle from the
// bundle's folder, by its path relative to it. Standard input is /dev/null. Every child
// gets the same small environment, never this process's own: PATH of the Mac's tool folders and
// HOME of the process's user, both under the root, and LANG. A Mac whose machine facts hold
// `ToolTimeLimit` (seconds) runs no child with a time limit longer than that. A captured stream is
// read to its end while the child runs; only its first keptOutputBytes are kept.
class RootedProcessRunner final : public ProcessRunner {
public:
    RootedProcessRunner(const MacPaths& paths, const Users& users);
    // From here on, no started child's limitEnded is called.
    ~RootedProcessRunner() override;

    Expected<ProcessResult> run(const ProcessRequest& request) override;
    Expected<Done> start(const ProcessRequest& request) override;
    void stopLimitedChildren() override;

    std::vector<std::string> environment() const;

private:
    // The request with the machine's cap on its time limit.
    ProcessRequest capped(const ProcessRequest& request);

    const MacPaths& paths_;
    const Users& users_;
    // Shared with the waiters of started children, which may outlive the runner.
    std::shared_ptr<Children> children_;
    // Read at the first run: most commands start no child, and start faster without the read.
    std::once_flag longestRunRead_;
    std::optional<std::chrono::milliseconds> longestRun_;
};

} // namespace veltrane::platform::simulated
