#include "cli/CommandOutput.hpp"

#include "platform/Platform.hpp"

namespace veltrane::cli {

void report(const CommandContext& context, std::string_view message) {
    context.mac.log.write(message);
    context.out << message << '\n';
}

void reportFailure(const CommandContext& context, std::string_view message) {
    context.mac.log.write(message);
    context.err << message << '\n';
}

int finish(const CommandContext& context, const CommandOutcome& outcome) {
    if (!outcome) {
        reportFailure(context, outcome.error().message);
        return 1;
    }
    report(context, *outcome);
    return 0;
}

} // namespace veltrane::cli
