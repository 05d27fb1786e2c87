#pragma once

#include "platform/PlatformFwd.hpp"
#include "support/Expected.hpp"

#include <ostream>
#include <string>
#include <string_view>

namespace veltrane::cli {

// What a command-line command works with: the Mac and the process's standard streams.
struct CommandContext {
    const platform::Platform& mac;
    std::ostream& out;
    std::ostream& err;
};

// How a command that ends with one message ends: the message of its success, or the Error whose
// message tells the failure.
using CommandOutcome = Expected<std::string>;

// Logs the message and prints it, with a line feed, to standard output.
void report(const CommandContext& context, std::string_view message);
// Logs the message and writes it, with a line feed, to standard error.
void reportFailure(const CommandContext& context, std::string_view message);

// Reports the outcome on the stream it belongs to; returns the exit status, 0 or 1.
int finish(const CommandContext& context, const CommandOutcome& outcome);

} // namespace veltrane::cli
