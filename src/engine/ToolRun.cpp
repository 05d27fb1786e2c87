/*
 * Runs or starts an external tool under a time limit and logs, in one shared wording, when that
 * limit ends it. runTool waits and checks the error itself, while startTool hands the same logging
 * to the runner as a callback.
 */
#include "engine/ToolRun.hpp"

#include <string>

namespace veltrane::engine {
namespace {

void logLimitEnded(platform::Log& log, std::string_view label, LogTag tag, const Error& ended) {
    log.write(
        tag.line("⏱️  ", "Time limit ended " + std::string(label) + ": " + ended.message));
}

} // namespace

Expected<platform::ProcessResult> runTool(const platform::Platform& mac,
                                          platform::ProcessRequest request,
                                          std::chrono::milliseconds limit, std::string_view label,
                                          LogTag tag) {
    request.timeLimit = limit;
    auto ran = mac.processes.run(request);
    // Only a time-limit end is logged here; a tool that could not run is left to the caller to
    // report.
    if (!ran && platform::outlastedTimeLimit(ran.error())) {
        logLimitEnded(mac.log, label, tag, ran.error());
    }
    return ran;
}

Expected<Done> startTool(const platform::Platform& mac, platform::ProcessRequest request,
                         std::chrono::milliseconds limit, std::string_view label, LogTag tag) {
    request.timeLimit = limit;
    // The label is copied because the callback fires later, when the caller's view may be gone;
    // the log is held by reference.
    request.limitEnded = [&log = mac.log, label = std::string(label), tag](const Error& ended) {
        logLimitEnded(log, label, tag, ended);
    };
    return mac.processes.start(request);
}

} // namespace veltrane::engine
