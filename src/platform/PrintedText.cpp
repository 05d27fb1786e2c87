#include "platform/PrintedText.hpp"

#include "support/Utf8.hpp"

namespace veltrane::platform {

PrintedText printedText(const ProcessResult& result, PrintedOn streams) {
    PrintedText printed;
    const auto add = [&](const std::string& kept, std::uint64_t dropped) {
        if (isValidUtf8(kept)) {
            printed.text += kept;
            printed.dropped += dropped;
        }
    };
    if (streams != PrintedOn::Errors) {
        add(result.standardOutput, result.standardOutputDropped);
    }
    if (streams != PrintedOn::Output) {
        add(result.standardError, result.standardErrorDropped);
    }
    return printed;
}

} // namespace veltrane::platform
