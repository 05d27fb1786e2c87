#include "platform/simulated/RootedProcessRunner.hpp"

#include "platform/FileDescriptor.hpp"
#include "platform/simulated/MachinePlist.hpp"
#include "support/Utf8.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veltrane::platform::simulated {

// Every start goes through here, so that none happens once the children are being stopped. The
// children with a time limit not yet reaped are kept by process id; each leads a process group of
// its own.
class Children {
public:
    // Spawns the child by `spawnIt`, unless the children are being stopped, and keeps it when it
    // has a time limit.
    template <class Spawn>
    Expected<pid_t> spawnUnlessStopping(const ProcessRequest& request, const Spawn& spawnIt) {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return Error{request.executable + " was not started: this process is ending", "",
                         ECANCELED};
        }
        auto pid = spawnIt();
        if (pid && request.timeLimit) {
            running_.insert(*pid);
        }
        return pid;
    }
    // Forgets the reaped child; whether it was stopped by stopAll().
    bool forget(pid_t pid) {
        const std::lock_guard lock(mutex_);
        running_.erase(pid);
        return stopping_;
    }
    void stopAll() {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        for (const auto pid : running_) {
            ::kill(-pid, SIGKILL);
        }
    }
    // Tells a started child's caller that its limit ended it, while the runner is there: what the
    // caller's notice uses need only outlive the runner. The notice may start children.
    void tell(const ProcessRequest& request, const Error& ended) {
        const std::lock_guard lock(tellMutex_);
        if (!runnerGone_ && request.limitEnded) {
            request.limitEnded(ended);
        }
    }
    // Waits for a notice being told.
    void runnerGone() {
        const std::lock_guard lock(tellMutex_);
        runnerGone_ = true;
    }

private:
    std::mutex mutex_;
    std::set<pid_t> running_;
    bool stopping_ = false;
    std::mutex tellMutex_;
    bool runnerGone_ = false;
};

namespace {

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

Expected<Pipe> makePipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return Error{std::string("cannot create a pipe: ") + std::strerror(errno)};
    }
    return Pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

class SpawnActions {
public:
    // The child changes into `folder` first, when there is one.
    explicit SpawnActions(const Folder* folder) {
        posix_spawn_file_actions_init(&actions_);
        if (folder != nullptr) {
            posix_spawn_file_actions_addfchdir_np(&actions_, folder->descriptor());
        }
    }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    void nullTo(int fd, int flags) {
        posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", flags, 0);
    }
    void duplicate(int from, int to) { posix_spawn_file_actions_adddup2(&actions_, from, to); }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

std::string describeStartFailure(const ProcessRequest& request, int error) {
    return "cannot start " + request.executable + ": " + std::strerror(error);
}

// What the child runs, and the folder it starts in.
struct Program {
    std::filesystem::path path;
    const Folder* folder = nullptr;
};

// A program of the held bundle runs by its path relative to the bundle's folder, which it starts
// in; any other by its path under the root, in the request's working folder.
Program programOf(const MacPaths& paths, const ProcessRequest& request) {
    if (auto handed = paths.forChild(request.executable); handed.workingFolder != nullptr) {
        return {std::move(handed.path), handed.workingFolder};
    }
    return {paths.onHost(request.executable), request.workingFolder};
}

// A child with a time limit leads a process group of its own, so that what it started goes with
// it when the limit passes.
Expected<pid_t> spawn(const std::filesystem::path& executable, const ProcessRequest& request,
                      const SpawnActions& actions, const std::vector<std::string>& environment) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.executable.c_str()));
    for (const auto& argument : request.arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& variable : environment) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (request.timeLimit) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, executable.c_str(), actions.get(), &attributes,
                                    argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return Error{describeStartFailure(request, error)};
    }
    return pid;
}

// Spawns the child unless the children are being stopped.
Expected<pid_t> spawnAdmitted(Children& children, const std::filesystem::path& executable,
                              const ProcessRequest& request, const SpawnActions& actions,
                              const std::vector<std::string>& environment) {
    return children.spawnUnlessStopping(
        request, [&] { return spawn(executable, request, actions, environment); });
}

struct Termination {
    int exitStatus = 0;
    int signal = 0;
};

Termination terminationOf(int status) {
    if (WIFSIGNALED(status)) {
        return {0, WTERMSIG(status)};
    }
    return {WEXITSTATUS(status), 0};
}

Termination waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return terminationOf(status);
}

// How often a child whose pipes stay open is looked at, and how long its pipes are still read
// once it has ended.
constexpr auto exitCheckInterval = std::chrono::milliseconds(50);
constexpr auto afterExitDeadline = std::chrono::milliseconds(250);

int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

// Reaps the started child, stopping it and what it started first should it outlast `limit`;
// whether it did.
bool reapWithin(pid_t pid, std::chrono::milliseconds limit) {
    bool outlasted = false;
    const FileDescriptor handle(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (handle.get() >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        pollfd ended{handle.get(), POLLIN, 0};
        int ready = 0;
        while ((ready = ::poll(&ended, 1, millisecondsUntil(deadline))) < 0 && errno == EINTR) {
        }
        if (ready == 0) {
            ::kill(-pid, SIGKILL);
            outlasted = true;
        }
    }
    waitFor(pid);
    return outlasted;
}

// How a wait for a child ended: with its termination when it was reaped, or with none when it had
// not ended by the time limit (it still runs then) or was reaped elsewhere.
struct Waited {
    std::optional<Termination> ended;
    bool outlasted = false;
};

// One captured stream of the result: the start that is kept, and the count of the rest.
struct KeptStream {
    std::string* kept;
    std::uint64_t* dropped;

    void take(const char* bytes, std::size_t count) const {
        const auto room = keptOutputBytes - kept->size();
        const auto taken = std::min(room, count);
        kept->append(bytes, taken);
        *dropped += count - taken;
    }
    // A stream cut inside a character loses that character's first bytes too.
    void endOnWholeCharacter() const {
        if (*dropped > 0) {
            const auto whole = lengthOfWholeCharacters(*kept);
            *dropped += kept->size() - whole;
            kept->resize(whole);
        }
    }
};

// Drains the pipes while the child runs, so that a chatty child never blocks on a full pipe,
// keeping the start of each stream only. A stream that is not captured has no pipe. The child's
// end ends the wait: a process it left behind may hold the pipes open for ever, so once it has
// ended what is left is read for a short while only. With a limit, the wait ends there too.
Waited drain(pid_t pid, FileDescriptor& out, FileDescriptor& err, ProcessResult& result,
             std::optional<std::chrono::steady_clock::time_point> limit) {
    std::array<pollfd, 2> fds{pollfd{out.get(), POLLIN, 0}, pollfd{err.get(), POLLIN, 0}};
    const std::array captures{KeptStream{&result.standardOutput, &result.standardOutputDropped},
                              KeptStream{&result.standardError, &result.standardErrorDropped}};
    int open = (out.get() >= 0 ? 1 : 0) + (err.get() >= 0 ? 1 : 0);
    Waited waited;
    auto& ended = waited.ended;
    std::chrono::steady_clock::time_point deadline;
    char buffer[65536];
    while (open > 0 || (!ended && limit)) {
        int timeout =
            ended ? millisecondsUntil(deadline) : static_cast<int>(exitCheckInterval.count());
        if (!ended && limit) {
            timeout = std::min(timeout, millisecondsUntil(*limit));
        }
        const int ready = ::poll(fds.data(), fds.size(), timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                captures[i].take(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
        if (!ended) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = terminationOf(status);
                deadline = std::chrono::steady_clock::now() + afterExitDeadline;
            } else if (limit && std::chrono::steady_clock::now() >= *limit) {
                waited.outlasted = true;
                return waited;
            }
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
    }
    for (const auto& capture : captures) {
        capture.endOnWholeCharacter();
    }
    return waited;
}

std::string describeLimit(std::chrono::milliseconds limit) {
    const auto count = limit.count();
    return count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
}

Error outlastedLimit(const ProcessRequest& request) {
    return Error{request.executable + " did not end within " + describeLimit(*request.timeLimit) +
                     " and was stopped",
                 std::strerror(ETIMEDOUT), ETIMEDOUT};
}

// Points one of the child's streams where the request wants it; a captured one gets a pipe.
Expected<Done> direct(ProcessOutput output, int stream, SpawnActions& actions, Pipe& pipe) {
    switch (output) {
    case ProcessOutput::Capture: {
        auto made = makePipe();
        if (!made) {
            return made.error();
        }
        pipe = std::move(*made);
        actions.duplicate(pipe.write.get(), stream);
        return Done{};
    }
    case ProcessOutput::Discard:
        actions.nullTo(stream, O_WRONLY);
        return Done{};
    case ProcessOutput::Inherit:
        return Done{};
    }
    return Done{};
}

// The machine's cap on a child's time limit; none when it sets none or no whole positive number.
std::optional<std::chrono::milliseconds> toolTimeLimit(const MacPaths& paths) {
    const auto text = readPlistString(machinePlist(paths), "ToolTimeLimit");
    int seconds = 0;
    if (!text ||
        std::from_chars(text->data(), text->data() + text->size(), seconds).ptr !=
            text->data() + text->size() ||
        seconds <= 0) {
        return std::nullopt;
    }
    return std::chrono::seconds(seconds);
}

} // namespace

RootedProcessRunner::RootedProcessRunner(const MacPaths& paths, const Users& users)
    : paths_(paths), users_(users), children_(std::make_shared<Children>()) {}

RootedProcessRunner::~RootedProcessRunner() {
    children_->runnerGone();
}

ProcessRequest RootedProcessRunner::capped(const ProcessRequest& request) {
    std::call_once(longestRunRead_, [this] { longestRun_ = toolTimeLimit(paths_); });
    auto result = request;
    if (result.timeLimit && longestRun_) {
        result.timeLimit = std::min(*result.timeLimit, *longestRun_);
    }
    return result;
}

void RootedProcessRunner::stopLimitedChildren() {
    children_->stopAll();
}

std::vector<std::string> RootedProcessRunner::environment() const {
    std::string path;
    for (const auto* folder : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
        path += (path.empty() ? "" : ":") + paths_.onHost(folder).string();
    }
    std::vector<std::string> variables{"PATH=" + path};
    if (const auto user = users_.processUser()) {
        variables.push_back("HOME=" + paths_.onHost(user->home).string());
    }
    variables.emplace_back("LANG=en_US.UTF-8");
    return variables;
}

Expected<ProcessResult> RootedProcessRunner::run(const ProcessRequest& asked) {
    const auto request = capped(asked);
    const auto program = programOf(paths_, request);
    SpawnActions actions(program.folder);
    actions.nullTo(STDIN_FILENO, O_RDONLY);
    Pipe out;
    Pipe err;
    for (const auto& directed : {direct(request.standardOutput, STDOUT_FILENO, actions, out),
                                 direct(request.standardError, STDERR_FILENO, actions, err)}) {
        if (!directed) {
            return directed.error();
        }
    }
    const auto pid = spawnAdmitted(*children_, program.path, request, actions, environment());
    if (!pid) {
        return pid.error();
    }
    ProcessResult result;
    out.write.reset();
    err.write.reset();
    std::optional<std::chrono::steady_clock::time_point> limit;
    if (request.timeLimit) {
        limit = std::chrono::steady_clock::now() + *request.timeLimit;
    }
    const auto waited = drain(*pid, out.read, err.read, result, limit);
    if (waited.outlasted) {
        ::kill(-*pid, SIGKILL);
        waitFor(*pid);
        children_->forget(*pid);
        return outlastedLimit(request);
    }
    const auto ended = waited.ended ? *waited.ended : waitFor(*pid);
    if (request.timeLimit && children_->forget(*pid)) {
        return Error{request.executable + " was stopped: this process is ending", "", ECANCELED};
    }
    result.exitStatus = ended.exitStatus;
    result.terminatingSignal = ended.signal;
    return result;
}

Expected<Done> RootedProcessRunner::start(const ProcessRequest& asked) {
    const auto request = capped(asked);
    const auto program = programOf(paths_, request);
    SpawnActions actions(program.folder);
    actions.nullTo(STDIN_FILENO, O_RDONLY);
    if (request.standardOutput != ProcessOutput::Inherit) {
        actions.nullTo(STDOUT_FILENO, O_WRONLY);
    }
    if (request.standardError != ProcessOutput::Inherit) {
        actions.nullTo(STDERR_FILENO, O_WRONLY);
    }
    const auto pid = spawnAdmitted(*children_, program.path, request, actions, environment());
    if (!pid) {
        return pid.error();
    }
    // A waiter per child: it reaps the child whenever it ends, or stops it at its limit and tells
    // the caller. Should this process end first, the child is handed to the system's reaper.
    std::thread([child = *pid, request, children = children_] {
        if (!request.timeLimit) {
            waitFor(child);
            return;
        }
        const bool outlasted = reapWithin(child, *request.timeLimit);
        children->forget(child);
        if (outlasted) {
            children->tell(request, outlastedLimit(request));
        }
    }).detach();
    return Done{};
}

} // namespace veltrane::platform::simulated
