#include "engine/ToolRun.hpp"

#include <string>

namespace veltrane::engine {

Expected<platform::ProcessResult> runTool(const platform::Platform& mac,
                                          platform::ProcessRequest request,
                                          std::chrono::milliseconds limit, std::string_view label,
                                          LogTag tag) {
    request.timeLimit = limit;
    auto ran = mac.processes.run(request);
    if (!ran && platform::outlastedTimeLimit(ran.error())) {
        mac.log.write(tag.line("⏱️  ", "Time limit ended " + std::string(label) + ": " +
                                               ran.error().message));
    }
    return ran;
}

} // namespace veltrane::engine
