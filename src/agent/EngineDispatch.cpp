#include "agent/EngineDispatch.hpp"

#include "engine/UpdateCheck.hpp"

#include <exception>
#include <string>

namespace veltrane::agent {

void EngineDispatch::performRun(const settings::AppSettings& settings) const {
    // A run that fails unexpectedly ends like any other, so that the agent can start the next.
    try {
        engine::runUpdateCheck(mac_, settings, engine::agentUpdateCheck, stopSpinner_,
                               standardOutput_);
    } catch (const std::exception& error) {
        mac_.log.write(std::string("❌ The update check ended with an error: ") + error.what());
    }
    stopSpinner_();
}

} // namespace veltrane::agent
