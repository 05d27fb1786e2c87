#include "agent/Relaunch.hpp"

#include "agent/AgentLock.hpp"
#include "platform/Platform.hpp"
#include "platform/SystemTools.hpp"

namespace veltrane::agent {

bool relaunchApp(const platform::Platform& mac) {
    // The paths reach the shell as positional parameters, so that none of their characters is
    // read as shell syntax. The opener is named as the process runner would start it, since the
    // shell cannot put the Mac's root in front of a path itself. No time limit, and handed over
    // to the system: the script is to outlive this process, whoever ends it.
    platform::ProcessRequest script{platform::systemTool.sh,
                                    {"-c", "sleep 3; exec \"$1\" \"$2\"", "sh",
                                     mac.paths.onHost(platform::systemTool.open).string(),
                                     mac.paths.bundle()},
                                    platform::ProcessOutput::Discard,
                                    platform::ProcessOutput::Discard};
    script.outlivesThisProcess = true;
    const auto started = mac.processes.start(script);
    if (!started) {
        mac.log.write("❌ Failed to start relaunch script: " + started.error().message);
        return false;
    }
    mac.log.write("✅ Relaunch script started — will reopen in 3s");
    handOverAgentLock(mac);
    return true;
}

} // namespace veltrane::agent
