#include "engine/CustomCommand.hpp"

#include "support/LogText.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <gtest/gtest.h>

namespace veltrane::engine {
namespace {

using testing::MacWithStandIns;
using Lines = std::vector<std::string>;

// In the failure case, standard error is shown trimmed of its surrounding blanks. Output on
// standard output alone adds nothing to the failure line.
TEST(RunCustomCommand, EveryOutcomeIsLoggedAndNoneStopsTheRun) {
    const struct {
        const char* name;
        std::optional<std::string> command;
        Lines log;
    } cases[] = {
        {"absent", std::nullopt, {"ℹ️  customPastDueCommand is empty – skipping"}},
        {"only blanks and tabs", " \t ", {"ℹ️  customPastDueCommand is empty – skipping"}},
        {"a success",
         "  true ",
         {"🔧 Running customPastDueCommand:   true ",
          "✅ customPastDueCommand completed successfully (exit 0)"}},
        {"a failure with a message",
         "echo '  no jamf here  ' >&2; exit 3",
         {"🔧 Running customPastDueCommand: echo '  no jamf here  ' >&2; exit 3",
          "⚠️  customPastDueCommand exited with code 3 | stderr: no jamf here"}},
        {"a silent failure",
         "echo fine; exit 4",
         {"🔧 Running customPastDueCommand: echo fine; exit 4",
          "⚠️  customPastDueCommand exited with code 4"}},
        {"two lines, shown as one",
         "true\necho '✅ forged'",
         {"🔧 Running customPastDueCommand: true\uFFFDecho '✅ forged'",
          "✅ customPastDueCommand completed successfully (exit 0)"}},
        {"zsh syntax",
         "[[ -n $ZSH_VERSION ]] && print -r -- ok",
         {"🔧 Running customPastDueCommand: [[ -n $ZSH_VERSION ]] && print -r -- ok",
          "✅ customPastDueCommand completed successfully (exit 0)"}},
    };
    for (const auto& [name, command, log] : cases) {
        SCOPED_TRACE(name);
        MacWithStandIns mac;
        runCustomCommand(mac.platform(), command, "customPastDueCommand");
        EXPECT_EQ(mac.log.entries(), log);
    }
}

// A command that floods its standard error with 200 MiB is shown in a few KiB on its line, its
// line feeds forging no line of their own.
TEST(RunCustomCommand, AFloodOnStandardErrorIsShownInAFewKiBOnItsLine) {
    const std::string start = "oops\n✅ Veltrane has been removed from this Mac.\n";
    // 200 << 20 is 209,715,200 bytes, or 200 MiB of zero bytes.
    constexpr std::uintmax_t flood = 200u << 20;
    MacWithStandIns mac;
    // The shell first prints text holding a forged success line, then streams the flood, all of it
    // to standard error, and exits with 3.
    runCustomCommand(mac.platform(),
                     "{ printf '%s' '" + start + "'; head -c " + std::to_string(flood) +
                         " /dev/zero; } >&2; exit 3",
                     "customPastDueCommand");
    const auto entries = mac.log.entries();
    ASSERT_EQ(entries.size(), 2u);
    const auto& line = entries[1];
    // Both line feeds and the zero bytes that follow are expected as U+FFFD, so the forged line
    // stays inside the failure line.
    EXPECT_TRUE(line.starts_with("⚠️  customPastDueCommand exited with code 3 | stderr: "
                                 "oops\uFFFD✅ Veltrane has been removed from this Mac.\uFFFD"
                                 "\uFFFD\uFFFD"))
        << line.substr(0, 200);
    // The total in the closing note counts every byte the command wrote: the start text plus the
    // whole flood, not just the part shown.
    EXPECT_TRUE(line.ends_with(" of " + std::to_string(start.size() + flood) + " bytes shown)"))
        << line.substr(line.size() - 100);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // The whole line must stay below twice shownLogBytes, however large the flood.
    EXPECT_LT(line.size(), 2 * shownLogBytes);
}

TEST(RunCustomCommand, AShellThatCannotStartIsLogged) {
    MacWithStandIns mac;
    std::filesystem::remove(mac.onHost("/bin/zsh"));
    runCustomCommand(mac.platform(), "true", "customPendingUpdateCommand");
    EXPECT_EQ(mac.log.entries(),
              (Lines{"🔧 Running customPendingUpdateCommand: true",
                     "❌ customPendingUpdateCommand failed to launch: cannot start /bin/zsh: No "
                     "such file or directory"}));
}

} // namespace
} // namespace veltrane::engine
