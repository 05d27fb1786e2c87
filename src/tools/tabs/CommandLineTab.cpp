#include "tools/tabs/TabBlocks.hpp"
#include "tools/tabs/ToolTabs.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace veltrane::tools::tabs {

using settings_window::LocalizedText;
namespace {

constexpr LocalizedText cliHeader{"settings.cli.header", "Command Line Interface"};
constexpr LocalizedText cliIntro{
    "settings.cli.intro",
    "Veltrane can be invoked from the command line or via scripts and MDM solutions such as Jamf "
    "Pro. All flags operate silently — no windows or UI are shown.\n\n"
    "The Veltrane binary is located within the app's bundle folder then /Contents/MacOS/Veltrane. "
    "Example: /Applications/Utilities/Veltrane.app/Contents/MacOS/Veltrane"};

// One documented flag: its title, example lines and note.
struct FlagBlock {
    const char* title;
    std::vector<const char*> examples;
    LocalizedText note;
};

const std::vector<FlagBlock>& flagBlocks() {
    static const std::vector<FlagBlock> blocks = {
        {"--clear-nudge",
         {"veltrane --clear-nudge"},
         {"settings.cli.clearNudge.note",
          "Kills any running Nudge process and unloads the Nudge LaunchAgent for the currently "
          "logged-in console user. Nudge will resume at the next scheduled run or on restart.\n\n"
          "If a user requests immediate enforcement relief, send this command with your MDM "
          "solution."}},
        {"--disable-updates-until <date>",
         {"veltrane --disable-updates-until 7/2/26", "veltrane --disable-updates-until 07/02/2026"},
         {"settings.cli.disableUpdatesUntil.note",
          "Disables the scheduled daily and launch-time Check for Updates runs until midnight of "
          "the specified date. The setting will remove itself automatically afterwards. The date "
          "must one of the following formats:\n\n"
          "M/d/yy  ·  MM/dd/yy  ·  M/d/yyyy  ·  MM/dd/yyyy\n\n"
          "After setting, a Disabled notice will show in the user's Veltrane menubar item with the "
          "date specified. This command requires root or sudo privleges to run.\n\n"
          "If a user requests to be exempted from macOS updates for a certain period of time, send "
          "this command with your MDM solution. "}},
        {"--resume-updates",
         {"veltrane --resume-updates"},
         {"settings.cli.resumeUpdates.note",
          "Immediately re-enables scheduled and launch-time Check for macOS Updates that were "
          "disabled by --disable-updates-until. Only necessary if the user changes their mind "
          "before the scheduled date."}},
        {"--skip-macosversion <version>",
         {"veltrane --skip-macosversion 26.5.1", "veltrane --skip-macosversion 27.2"},
         {"settings.cli.skipVersion.note",
          "Disables performing any daily notifications or enforcements for a particular macOS "
          "version. Whole integers for Major Versions will not be accepted (27, 27.0, etc.). This "
          "command requires root or sudo privleges to run."}},
        {"--remove-skip",
         {"veltrane --remove-skip"},
         {"settings.cli.removeSkip.note",
          "Removes the set skipped macOS Version with printed confirmation. This command requires "
          "root or sudo privleges to run."}},
        {"--help",
         {"veltrane --help"},
         {"settings.cli.help.note",
          "Prints a summary of all available command-line flags to standard output and exits."}},
    };
    return blocks;
}

} // namespace

QWidget* createCommandLineTab(const settings_window::SettingsTexts& text) {
    QVBoxLayout* stack = nullptr;
    auto* root = scrollingTab(20, {20, 20, 20, 20}, stack);
    stack->addWidget(header(text(cliHeader), HeaderWeight::Semibold));
    addCommandNote(stack, text(cliIntro));
    addSectionSeparator(stack);
    const auto& blocks = flagBlocks();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        stack->addWidget(header(blocks[i].title, HeaderWeight::Semibold));
        for (const auto* example : blocks[i].examples) {
            addCommandExampleLine(stack, example);
        }
        addCommandNote(stack, text(blocks[i].note));
        if (i + 1 < blocks.size()) {
            addSectionSeparator(stack);
        }
    }
    return root;
}

} // namespace veltrane::tools::tabs
