#include "agent/Launchctl.hpp"

#include "platform/Platform.hpp"
#include "platform/SystemTools.hpp"
#include "support/LogText.hpp"
#include "support/Trim.hpp"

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
    const auto result = mac.processes.run(
        {platform::systemTool.launchctl, arguments, platform::ProcessOutput::Capture,
         platform::ProcessOutput::Capture, platform::systemToolTimeLimit});
    if (!result) {
        mac.log.write("❌ launchctl " + joined(arguments) + " failed: " + result.error().message);
        return std::nullopt;
    }
    auto output = platform::printedText(*result, platform::PrintedOn::Both);
    output.text = std::string(trimmed(output.text, whiteSpaceAndLineBreaks));
    if (!output.text.empty()) {
        mac.log.write(logEntryShowing("🔧 launchctl " + joined(arguments) + ": ", output.text,
                                      output.dropped, TextPlacement::OnHeadingLine));
    }
    return LaunchctlResult{result->terminationStatus(), std::move(output)};
}

} // namespace veltrane::agent
