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
#include <future>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace veltrane::platform::simulated {

// Every start goes through here, so that none happens once the children are being stopped. The
// children not yet reaped are kept by process id, but those handed over to the system; each leads
// a process group of its own.
class Children {
public:
    // Spawns the child by `spawnIt`, unless the children are being stopped, and keeps it unless
    // it is handed over to the system.
    template <class Spawn>
    Expected<pid_t> spawnUnlessStopping(const ProcessRequest& request, const Spawn& spawnIt) {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return Error{request.executable + " was not started: this process is ending", "",
                         ECANCELED};
        }
        auto pid = spawnIt();
        if (pid && !request.outlivesThisProcess) {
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

// What the child does to its streams between fork and exec, made before the fork: the child
// itself allocates nothing and calls only what is safe in a child of a process with threads.
class SpawnActions {
public:
    // The child changes into `folder` first, when there is one.
    explicit SpawnActions(const Folder* folder)
        : folder_(folder != nullptr ? folder->descriptor() : -1) {}

    void nullTo(int fd, int flags) { steps_.push_back({-1, fd, flags}); }
    void duplicate(int from, int to) { steps_.push_back({from, to, 0}); }
    // In the child; false, with errno set, when a step failed.
    bool apply() const noexcept {
        if (folder_ >= 0 && ::fchdir(folder_) != 0) {
            return false;
        }
        for (const auto& step : steps_) {
            const int from = step.from >= 0 ? step.from : ::open("/dev/null", step.flags);
            if (from < 0 || ::dup2(from, step.to) < 0) {
                return false;
            }
            if (step.from < 0 && from != step.to) {
                ::close(from);
            }
        }
        return true;
    }

private:
    struct Step {
        int from; // -1: /dev/null, opened with `flags`
        int to;
        int flags;
    };
    int folder_;
    std::vector<Step> steps_;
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

// Everything the child needs between fork and exec.
struct ChildStart {
    const char* executable;
    char* const* argv;
    char* const* envp;
    const SpawnActions& actions;
    bool ownSession;     // handed over to the system: out of this process's group and session
    bool endsWithParent; // gets the parent-death signal
    pid_t parent;        // this process
    sigset_t signalMask; // the forking thread's own
    int failure;         // where errno goes when the child cannot become the tool
};

// The child's side of the fork. It leads a process group of its own, so that what it starts ends
// with it, or a session when handed over. The parent-death signal comes when the forking thread
// ends, which waits until the child has become the tool; should this process have died before the
// signal was set, the child has another parent already and ends. This process's own signal
// handlers go back to the defaults before the signals are unblocked, so that none runs here.
[[noreturn]] void becomeTheTool(const ChildStart& start) noexcept {
    if (start.ownSession) {
        ::setsid();
    } else {
        ::setpgid(0, 0);
    }
    if (start.endsWithParent) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != start.parent) {
            ::_exit(127);
        }
    }
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 &&
            ((current.sa_flags & SA_SIGINFO) != 0 ||
             (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN))) {
            ::sigaction(signal, &defaults, nullptr);
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &start.signalMask, nullptr);
    if (start.actions.apply()) {
        ::execve(start.executable, start.argv, start.envp);
    }
    const int error = errno;
    while (::write(start.failure, &error, sizeof error) < 0 && errno == EINTR) {
    }
    ::_exit(127);
}

// Starts the tool in a child, which gets the parent-death signal when `endsWithParent`: on Linux
// it follows the calling thread, which must live as long as the child. Returns once the child has
// become the tool, or with why it could not.
Expected<pid_t> spawn(const std::filesystem::path& executable, const ProcessRequest& request,
                      const SpawnActions& actions, const std::vector<std::string>& environment,
                      bool endsWithParent) {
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
    auto failure = makePipe();
    if (!failure) {
        return failure.error();
    }
    ChildStart start{executable.c_str(),          argv.data(),    envp.data(), actions,
                     request.outlivesThisProcess, endsWithParent, ::getpid(),  {},
                     failure->write.get()};
    // No signal reaches the child before its dispositions are the defaults again.
    sigset_t all;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &start.signalMask);
    const pid_t pid = ::fork();
    if (pid == 0) {
        becomeTheTool(start);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &start.signalMask, nullptr);
    if (pid < 0) {
        return Error{describeStartFailure(request, forkError)};
    }
    failure->write.reset();
    int error = 0;
    ssize_t read = 0;
    while ((read = ::read(failure->read.get(), &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (read == static_cast<ssize_t>(sizeof error)) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return Error{describeStartFailure(request, error)};
    }
    return pid;
}

// Spawns the child unless the children are being stopped.
Expected<pid_t> spawnAdmitted(Children& children, const std::filesystem::path& executable,
                              const ProcessRequest& request, const SpawnActions& actions,
                              const std::vector<std::string>& environment, bool endsWithParent) {
    return children.spawnUnlessStopping(
        request, [&] { return spawn(executable, request, actions, environment, endsWithParent); });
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

// Reaps the child. A child is forgotten before it is reaped: until then neither its process id nor
// its group's can go to another process, so that stopping the children reaches none of those.
Termination waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return terminationOf(status);
}

// Waits for the child's end, leaving it to be reaped.
void awaitEnd(pid_t pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
}

// Whether the child has ended, leaving it to be reaped.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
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

// Waits for the started child's end, stopping it and what it started first should it outlast
// `limit`; whether it did. Leaves it to be reaped.
bool awaitEndWithin(pid_t pid, std::chrono::milliseconds limit) {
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
    awaitEnd(pid);
    return outlasted;
}

// How a wait for a child ended: whether the child had ended (it is not reaped), and whether it had
// not by the time limit (it still runs then).
struct Waited {
    bool ended = false;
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
            if (hasEnded(pid)) {
                ended = true;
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
    std::call_once(longestRunRead_, [this] {
        longestRun_ = toolTimeLimit(paths_);
        cappedTool_ = readPlistString(machinePlist(paths_), "TimeLimitedTool");
    });
    auto result = request;
    if (result.timeLimit && longestRun_ && (!cappedTool_ || *cappedTool_ == result.executable)) {
        result.timeLimit = std::min(*result.timeLimit, *longestRun_);
    }
    return result;
}

void RootedProcessRunner::stopChildren() {
    children_->stopAll();
}

void RootedProcessRunner::tieStartedChildrenToThisProcess() {
    startedChildrenTied_ = true;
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
    // This thread waits for the child: the parent-death signal follows it.
    const auto pid = spawnAdmitted(*children_, program.path, request, actions, environment(),
                                   !request.outlivesThisProcess);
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
        awaitEnd(*pid);
        children_->forget(*pid);
        waitFor(*pid);
        return outlastedLimit(request);
    }
    awaitEnd(*pid);
    const bool stopped = !request.outlivesThisProcess && children_->forget(*pid);
    const auto ended = waitFor(*pid);
    if (stopped) {
        return Error{request.executable + " was stopped: this process is ending", "", ECANCELED};
    }
    result.exitStatus = ended.exitStatus;
    result.terminatingSignal = ended.signal;
    return result;
}

Expected<Done> RootedProcessRunner::start(const ProcessRequest& asked) {
    auto request = capped(asked);
    auto program = programOf(paths_, request);
    auto actions = std::make_unique<SpawnActions>(program.folder);
    actions->nullTo(STDIN_FILENO, O_RDONLY);
    if (request.standardOutput != ProcessOutput::Inherit) {
        actions->nullTo(STDOUT_FILENO, O_WRONLY);
    }
    if (request.standardError != ProcessOutput::Inherit) {
        actions->nullTo(STDERR_FILENO, O_WRONLY);
    }
    const bool endsWithParent = !request.outlivesThisProcess && startedChildrenTied_;
    std::promise<Expected<Done>> started;
    auto told = started.get_future();
    // A waiter per child, which starts it, so that the parent-death signal follows a thread that
    // lives as long as the child: it reaps the child whenever it ends, or stops it at its limit
    // and tells the caller. Should this process end first, the child is handed to the system's
    // reaper.
    std::thread([executable = std::move(program.path), environment = environment(),
                 actions = std::move(actions), request = std::move(request), children = children_,
                 endsWithParent, started = std::move(started)]() mutable {
        const auto pid =
            spawnAdmitted(*children, executable, request, *actions, environment, endsWithParent);
        if (!pid) {
            started.set_value(pid.error());
            return;
        }
        started.set_value(Done{});
        bool outlasted = false;
        if (request.timeLimit) {
            outlasted = awaitEndWithin(*pid, *request.timeLimit);
        } else {
            awaitEnd(*pid);
        }
        children->forget(*pid);
        waitFor(*pid);
        if (outlasted) {
            children->tell(request, outlastedLimit(request));
        }
    }).detach();
    return told.get();
}

} // namespace veltrane::platform::simulated
