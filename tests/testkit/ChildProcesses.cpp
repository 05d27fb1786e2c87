#include "testkit/ChildProcesses.hpp"

#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace veltrane::testing {

bool hasChildProcess() {
    const auto self = ::getpid();
    std::error_code gone; // a process may end while the folder is read
    for (const auto& entry : std::filesystem::directory_iterator("/proc", gone)) {
        const auto name = entry.path().filename().string();
        if (!std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; })) {
            continue; // not a process
        }
        std::ifstream file(entry.path() / "stat");
        const std::string stat((std::istreambuf_iterator<char>(file)), {});
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const auto nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos) {
            continue;
        }
        std::istringstream rest(stat.substr(nameEnd + 1));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == self) {
            return true;
        }
    }
    return false;
}

bool childProcessesEnded(std::chrono::milliseconds limit) {
    return waitUntil([] { return !hasChildProcess(); }, limit, std::chrono::milliseconds(5));
}

} // namespace veltrane::testing
