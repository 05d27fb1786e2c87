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
namespace {

// Whether any process's folder under /proc passes the test.
template <class Test> bool anyProcess(const Test& test) {
    std::error_code gone; // a process may end while the folder is read
    for (const auto& entry : std::filesystem::directory_iterator("/proc", gone)) {
        const auto name = entry.path().filename().string();
        if (std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; }) &&
            test(entry.path())) {
            return true;
        }
    }
    return false;
}

std::string contentOf(const std::filesystem::path& file) {
    std::ifstream stream(file);
    return {std::istreambuf_iterator<char>(stream), {}};
}

} // namespace

bool hasChildProcess() {
    const auto self = ::getpid();
    return anyProcess([self](const std::filesystem::path& process) {
        const auto stat = contentOf(process / "stat");
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const auto nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos) {
            return false;
        }
        std::istringstream rest(stat.substr(nameEnd + 1));
        std::string state;
        pid_t parent = 0;
        return rest >> state >> parent && parent == self;
    });
}

bool childProcessesEnded(std::chrono::milliseconds limit) {
    return waitUntil([] { return !hasChildProcess(); }, limit, std::chrono::milliseconds(5));
}

bool processesNamingEnded(std::string_view text, std::chrono::milliseconds limit) {
    // The arguments are separated by NUL characters; a zombie's are empty.
    const auto naming = [text](const std::filesystem::path& process) {
        return contentOf(process / "cmdline").find(text) != std::string::npos;
    };
    return waitUntil([&] { return !anyProcess(naming); }, limit, std::chrono::milliseconds(20));
}

} // namespace veltrane::testing
