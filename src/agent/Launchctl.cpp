#include "agent/Launchctl.hpp"

#include "support/Trim.hpp"
#include "support/Utf8.hpp"

namespace veltrane::agent {
namespace {

std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const auto& argument : arguments) {
        text += (text.empty() ? "" : " ") + argument;
    }
    return text;
}

} // namespace

std::optional<LaunchctlResult> runLaunchctl(const platform::Platform& mac,
                                            const std::vector<std::string>& arguments) {
    const auto result =
        mac.processes.run({"/bin/launchctl", arguments, platform::ProcessOutput::Capture,
                           platform::ProcessOutput::Capture, platform::systemToolTimeLimit});
    if (!result) {
        mac.log.write("❌ launchctl " + joined(arguments) + " failed: " + result.error().message);
        return std::nullopt;
    }
    const auto output = result->standardOutput + result->standardError;
    const auto shown =
        isValidUtf8(output) ? trimmed(output, whiteSpaceAndLineBreaks) : std::string_view();
    if (!shown.empty()) {
        mac.log.write("🔧 launchctl " + joined(arguments) + ": " + std::string(shown));
    }
    return LaunchctlResult{result->terminationStatus(), std::string(shown)};
}

} // namespace veltrane::agent
