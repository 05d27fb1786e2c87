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
    engine::runUpdateCheck(mac_, settings, engine::agentUpdateCheck, stopSpinner_, standardOutput_);
}

} // namespace veltrane::agent
