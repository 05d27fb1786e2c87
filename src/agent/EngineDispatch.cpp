#include "agent/EngineDispatch.hpp"

#include "engine/UpdateCheck.hpp"

namespace veltrane::agent {

void EngineDispatch::performRun(const settings::AppSettings& settings) const {
    engine::runUpdateCheck(mac_, settings, engine::agentUpdateCheck, stopSpinner_, standardOutput_);
    stopSpinner_();
}

} // namespace veltrane::agent
