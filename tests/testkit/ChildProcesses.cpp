#include "testkit/ChildProcesses.hpp"

#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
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

// The file's text; empty when it cannot be read, as a process's own files once it has ended
// (the read then fails, and the stream throws).
std::string contentOf(const std::filesystem::path& file) {
    try {
        std::ifstream stream(file);
        return {std::istreambuf_iterator<char>(stream), {}};
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

// A process's state letter, parent and process group, from "pid (name) state ppid pgrp ...":
// the name may hold blanks and parentheses. None when it has gone.
struct ProcessStat {
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
};
std::optional<ProcessStat> statOf(const std::filesystem::path& process) {
    const auto stat = contentOf(process / "stat");
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream rest(stat.substr(nameEnd + 1));
    ProcessStat read;
    return rest >> read.state >> read.parent >> read.group ? std::optional(read) : std::nullopt;
}

} // namespace

bool hasChildProcess() {
    const auto self = ::getpid();
    return anyProcess([self](const std::filesystem::path& process) {
        const auto stat = statOf(process);
        return stat && stat->parent == self;
    });
}

bool childProcessesEnded(std::chrono::milliseconds limit) {
    return waitUntil([] { return !hasChildProcess(); }, limit, std::chrono::milliseconds(5));
}

std::vector<pid_t> processesNaming(std::string_view text) {
    std::vector<pid_t> found;
    anyProcess([&](const std::filesystem::path& process) {
        const auto stat = statOf(process);
        if (stat && stat->state != 'Z' &&
            contentOf(process / "cmdline").find(text) != std::string::npos) {
            found.push_back(static_cast<pid_t>(std::stoi(process.filename().string())));
        }
        return false;
    });
    return found;
}

bool processesNamingEnded(std::string_view text, std::chrono::milliseconds limit) {
    return waitUntil([text] { return processesNaming(text).empty(); }, limit,
                     std::chrono::milliseconds(20));
}

std::vector<pid_t> processIdsIn(const std::filesystem::path& file, std::size_t count,
                                std::chrono::milliseconds limit) {
    std::vector<pid_t> pids;
    waitUntil(
        [&] {
            pids.clear();
            std::istringstream lines(contentOf(file));
            for (std::string line; std::getline(lines, line);) {
                pids.push_back(static_cast<pid_t>(std::stoi(line)));
            }
            return pids.size() >= count;
        },
        limit, std::chrono::milliseconds(50));
    return pids;
}

bool processRunning(pid_t pid) {
    const auto stat = statOf(std::filesystem::path("/proc") / std::to_string(pid));
    return stat && stat->state != 'Z';
}

bool processGroupEnded(pid_t group, std::chrono::milliseconds limit) {
    // An orphan that has ended stays a zombie where nothing reaps it.
    const auto living = [group](const std::filesystem::path& process) {
        const auto stat = statOf(process);
        return stat && stat->group == group && stat->state != 'Z';
    };
    return waitUntil([&] { return !anyProcess(living); }, limit, std::chrono::milliseconds(20));
}

} // namespace veltrane::testing
