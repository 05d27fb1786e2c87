#include "DetachedSelfUpdate.hpp"

#include "AgentLibraryLoader.hpp"
#include "engine/SelfUpdateCheck.hpp"
#include "platform/Platform.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <unistd.h>

namespace veltrane::entry {
namespace {

// The caller may wait for the command's output to end: the child keeps none of its streams.
void leaveTheCallersStreams() {
    const int null = ::open("/dev/null", O_RDWR);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        ::dup2(null, stream);
    }
    if (null > STDERR_FILENO) {
        ::close(null);
    }
}

} // namespace

void startDetachedSelfUpdateCheck(const platform::Platform& mac, int argc, char** argv) {
    // What this process has buffered is written once, by this process.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        mac.log.write(std::string("❌ Could not start the Veltrane update check: ") +
                      std::strerror(errno));
        return;
    }
    if (child > 0) {
        return;
    }
    ::setsid();
    leaveTheCallersStreams();
    const auto result = engine::checkForSelfUpdate(mac);
    if (const auto library = AgentLibrary::load(mac.paths)) {
        const AgentStart start{&mac, argc, argv};
        library->showSelfUpdateResult()(&start, &result);
    } else {
        mac.log.write("❌ " + library.error().message);
    }
    ::_exit(0);
}

} // namespace veltrane::entry
