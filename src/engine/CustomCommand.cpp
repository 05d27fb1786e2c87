/*
 * Runs an administrator-supplied shell command and turns its outcome into one log entry. The entry
 * says the command was skipped when absent or blank, failed to launch, succeeded, or exited
 * nonzero with its trimmed standard error. Standard output passes through to this process, while
 * standard error is captured for that last case.
 */
#include "engine/CustomCommand.hpp"

#include "engine/ToolRun.hpp"
#include "engine/ToolTimeLimits.hpp"
#include "platform/PrintedText.hpp"
#include "platform/SystemTools.hpp"
#include "support/LogText.hpp"
#include "support/Trim.hpp"

namespace veltrane::engine {

void runCustomCommand(const platform::Platform& mac, const std::optional<std::string>& command,
                      std::string_view label, LogTag tag) {
    const std::string name(label);
    // Only blanks and tabs count as empty, so a command holding just line feeds is still run.
    if (!command || trimmed(*command, blanksAndTabs).empty()) {
        mac.log.write(tag.line("ℹ️  ", name + " is empty – skipping"));
        return;
    }
    // The command is a setting's text: a line feed in it must not forge a line of the log.
    mac.log.write(asOneLogLine(tag.line("🔧 ", "Running " + name + ": " + *command)));
    const auto result = runTool(mac,
                                {platform::systemTool.zsh,
                                 {"-c", *command},
                                 platform::ProcessOutput::Inherit,
                                 platform::ProcessOutput::Capture},
                                administratorCommandTimeLimit, name, tag);
    if (!result) {
        // A run that outlasted the time limit gets no line here; only other launch failures are
        // logged.
        if (!platform::outlastedTimeLimit(result.error())) {
            mac.log.write(tag.line("❌ ", name + " failed to launch: " + result.error().message));
        }
        return;
    }
    if (result->succeeded()) {
        mac.log.write(tag.line("✅ ", name + " completed successfully (exit 0)"));
        return;
    }
    const auto line = tag.line("⚠️  ", name + " exited with code " +
                                               std::to_string(result->terminationStatus()));
    const auto printed = platform::printedText(*result, platform::PrintedOn::Errors);
    const auto errors = trimmed(printed.text, whiteSpaceAndLineBreaks);
    // Standard error is trimmed of white space and line breaks first. When nothing is left, the
    // exit line stands alone. Otherwise the text goes on the heading line, with note of any part
    // that was dropped.
    mac.log.write(errors.empty() ? line
                                 : logEntryShowing(line + " | stderr: ", errors, printed.dropped,
                                                   TextPlacement::OnHeadingLine));
}

} // namespace veltrane::engine
