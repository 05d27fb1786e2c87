#pragma once

#include "support/Expected.hpp"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrane::platform {

class Folder;

// How much of each captured stream a result keeps: whatever a child prints, a caller holds no
// more than this of it.
inline constexpr std::size_t keptOutputBytes = std::size_t{1} << 20;

// Where one of the child's output streams goes.
enum class ProcessOutput {
    Capture, // read while the child runs; its start is kept, up to keptOutputBytes
    Discard,
    Inherit, // the child writes to this process's own stream
};

// The time limit of a system tool that does one small thing (killall, launchctl, open): one still
// running by then has hung.
inline constexpr std::chrono::seconds systemToolTimeLimit{30};

struct ProcessRequest {
    std::string executable; // a Mac path; never looked up in a search path
    std::vector<std::string> arguments;
    ProcessOutput standardOutput = ProcessOutput::Capture;
    ProcessOutput standardError = ProcessOutput::Capture;
    // How long the child may run. Once it has passed, the child and every process it started
    // are killed, and run() reports an Error of code ETIMEDOUT. None: no limit, for a child that
    // waits for the person or is meant to outlive this process.
    std::optional<std::chrono::milliseconds> timeLimit = std::nullopt;
    // For start(): called on another thread once the time limit has ended the child, with the
    // Error run() reports then. Never called after the runner is destroyed, so what it uses need
    // only outlive the runner.
    std::function<void(const Error&)> limitEnded = {};
    // The folder the child starts in, held, never named by a path: a child handed a path relative
    // to it (MacPaths::forChild) reaches what that folder holds, whatever has its path by then.
    // None: this process's own. A program of the held bundle always starts in the bundle's folder,
    // run by its path relative to it.
    const Folder* workingFolder = nullptr;
};

// Whether run()'s Error says that the child outlasted its time limit and was stopped.
inline bool outlastedTimeLimit(const Error& error) {
    return error.code == ETIMEDOUT;
}

struct ProcessResult {
    int exitStatus = 0;        // meaningful when terminatingSignal is 0
    int terminatingSignal = 0; // the signal that ended the child, if one did
    // What was kept of each captured stream: its first keptOutputBytes at most, ending on a whole
    // UTF-8 character when the stream was cut, so that a text cut there still decodes.
    std::string standardOutput;
    std::string standardError;
    // How many bytes the child printed on each stream past what was kept: read, so that the child
    // never waits on a full pipe, and dropped.
    std::uint64_t standardOutputDropped = 0;
    std::uint64_t standardErrorDropped = 0;

    bool succeeded() const { return terminatingSignal == 0 && exitStatus == 0; }
    // The one number the platform reports for how a child ended: the exit status, or the signal
    // that ended it.
    int terminationStatus() const {
        return terminatingSignal != 0 ? terminatingSignal : exitStatus;
    }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Runs the child to its end, or to the request's time limit. An Error when it could not be
    // started at all or outlasted its limit.
    virtual Expected<ProcessResult> run(const ProcessRequest& request) = 0;
    // Starts the child and returns at once; it is reaped when it ends, never left as a zombie,
    // and stopped as run() stops it once its time limit has passed. Captured output makes no
    // sense here and is discarded.
    virtual Expected<Done> start(const ProcessRequest& request) = 0;
    // Stops every child with a time limit that has not ended yet, with what it started, and
    // refuses every new child from then on, for a process that ends before the work it runs on
    // another thread: none of that work's tools outlives it or starts after. Children without a
    // limit that run already go on.
    virtual void stopLimitedChildren() = 0;
};

// Starts the child for a caller whose outcome does not depend on it, where nothing is to be told
// when it cannot start (the system's opener, a notice shown on the side).
inline void startUnobserved(ProcessRunner& runner, const ProcessRequest& request) {
    ignoreResult(runner.start(request));
}

} // namespace veltrane::platform
