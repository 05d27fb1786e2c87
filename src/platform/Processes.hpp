#pragma once

#include "support/Expected.hpp"

#include <string>
#include <vector>

namespace veltrane::platform {

enum class ProcessOutput {
    Capture, // standard output and error are collected while the child runs
    Discard,
    Inherit, // the child writes to this process's own streams
};

struct ProcessRequest {
    std::string executable; // a Mac path; never looked up in a search path
    std::vector<std::string> arguments;
    ProcessOutput output = ProcessOutput::Capture;
};

struct ProcessResult {
    int exitStatus = 0;        // meaningful when terminatingSignal is 0
    int terminatingSignal = 0; // the signal that ended the child, if one did
    std::string standardOutput;
    std::string standardError;

    bool succeeded() const { return terminatingSignal == 0 && exitStatus == 0; }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;
    // Runs the child to its end. An Error when it could not be started at all.
    virtual Expected<ProcessResult> run(const ProcessRequest& request) = 0;
    // Starts the child and returns at once; it is reaped when it ends, never left as a zombie.
    // Captured output makes no sense here and is discarded.
    virtual Expected<Done> start(const ProcessRequest& request) = 0;
};

} // namespace veltrane::platform
