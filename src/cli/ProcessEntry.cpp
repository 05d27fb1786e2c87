#include "cli/ProcessEntry.hpp"

#include "cli/UsageText.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace veltrane::cli {
namespace {

struct CommandContext {
    const platform::Platform& mac;
    const EntryHooks& hooks;
    std::ostream& out;
    std::ostream& err;
};

// A command's handler: the option's value (empty for options without one) in, exit status out.
using Handler = int (*)(const CommandContext&, const std::string& value);

struct CommandOption {
    std::string_view name;
    std::string_view valueKind; // "date", "version"; empty when the option takes no value
    std::string_view example;   // shown when the value is missing
    bool rootTestInEntry;
    Handler handler;
};

int notAvailableYet(const CommandContext& context, std::string_view what) {
    context.err << "❌ " << what << " is not available in this build yet.\n";
    return 1;
}

int checkForUpdates(const CommandContext& c, const std::string&) {
    return notAvailableYet(c, "--check-for-updates");
}
int clearNudge(const CommandContext& c, const std::string&) {
    return notAvailableYet(c, "--clear-nudge");
}
int disableUpdatesUntil(const CommandContext& c, const std::string&) {
    return notAvailableYet(c, "--disable-updates-until");
}
int resumeUpdates(const CommandContext& c, const std::string&) {
    return notAvailableYet(c, "--resume-updates");
}
int skipMacOSVersion(const CommandContext& c, const std::string&) {
    return notAvailableYet(c, "--skip-macosversion");
}
int removeSkip(const CommandContext& c, const std::string&) {
    return notAvailableYet(c, "--remove-skip");
}

// Only requested: the process ends at once, without waiting for the check.
int updateVeltrane(const CommandContext& c, const std::string&) {
    if (!c.hooks.checkForNewAppVersion) {
        return notAvailableYet(c, "--update-veltrane");
    }
    c.hooks.checkForNewAppVersion();
    return 0;
}

// The order in which the options are tested: the first one present wins.
constexpr std::array<CommandOption, 7> commandOptions{{
    {"--clear-nudge", "", "", true, clearNudge},
    {"--check-for-updates", "", "", false, checkForUpdates},
    {"--disable-updates-until", "date", "7/2/26", false, disableUpdatesUntil},
    {"--resume-updates", "", "", false, resumeUpdates},
    {"--skip-macosversion", "version", "14.1", false, skipMacOSVersion},
    {"--remove-skip", "", "", false, removeSkip},
    {"--update-veltrane", "", "", false, updateVeltrane},
}};

bool has(const std::vector<std::string>& arguments, std::string_view option) {
    return std::ranges::find(arguments, option) != arguments.end();
}

// The argument right after the option's first occurrence, whatever it is.
std::optional<std::string> valueAfter(const std::vector<std::string>& arguments,
                                      std::string_view option) {
    const auto at = std::ranges::find(arguments, option);
    if (at == arguments.end() || std::next(at) == arguments.end()) {
        return std::nullopt;
    }
    return *std::next(at);
}

int runCommand(const CommandOption& option, const std::vector<std::string>& arguments,
               const CommandContext& context) {
    const bool takesValue = !option.valueKind.empty();
    std::string value;
    if (takesValue) {
        const auto found = valueAfter(arguments, option.name);
        if (!found) {
            context.err << "❌ " << option.name << " requires a " << option.valueKind
                        << " argument.\n"
                        << "   Example: " << option.name << ' ' << option.example << '\n';
            return 1;
        }
        value = *found;
    }
    context.mac.log.write("🖥️  CLI: " + std::string(option.name) +
                          (takesValue ? " " + value : ""));
    if (option.rootTestInEntry && !context.mac.users.hasRootRights()) {
        context.err << "❌ " << option.name << " requires root privileges.\n"
                    << "   Run with: sudo Veltrane " << option.name << '\n';
        return 1;
    }
    return option.handler(context, value);
}

} // namespace

int runProcessEntry(const std::vector<std::string>& arguments, const platform::Platform* mac,
                    const EntryHooks& hooks, std::ostream& out, std::ostream& err) {
    if (has(arguments, "--help") || has(arguments, "-h")) {
        out << usageText() << '\n';
        return 0;
    }
    if (mac == nullptr) {
        err << "❌ Veltrane runs only on a Mac: no System/Library/CoreServices/SystemVersion.plist "
               "was found above its executable.\n";
        return 1;
    }
    const CommandContext context{*mac, hooks, out, err};
    for (const auto& option : commandOptions) {
        if (has(arguments, option.name)) {
            return runCommand(option, arguments, context);
        }
    }
    if (!hooks.startAgent) {
        err << "❌ The menu-bar agent is not available in this build yet.\n";
        return 1;
    }
    return hooks.startAgent();
}

} // namespace veltrane::cli
