#include "agent/EngineDispatch.hpp"

#include "engine/UpdateCheck.hpp"

namespace veltrane::agent {

void EngineDispatch::performRun(const settings::AppSettings& settings) const {
    // Also when the check throws: what it threw goes on to the one place that catches the
    // background's failures.
    struct StopsSpinner {
        const std::function<void()>& stopSpinner;
        ~StopsSpinner() { stopSpinner(); }
    } stops{stopSpinner_};
    // A run that no service answered is logged, and the menu shows the state the last answer
    // left; the agent's next run asks again.
    ignoreResult(engine::runUpdateCheck(mac_, settings, engine::agentUpdateCheck, stopSpinner_,
                                        standardOutput_));
}

} // namespace veltrane::agent
