#include "cli/ProcessEntry.hpp"

#include "cli/CheckForUpdates.hpp"
#include "cli/ClearNudge.hpp"
#include "cli/RootBundleCheck.hpp"
#include "cli/RuntimeStateCommands.hpp"
#include "cli/UsageText.hpp"
#include "platform/Platform.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace veltrane::cli {
namespace {

struct EntryContext {
    CommandContext command;
    const EntryHooks& hooks;
};

// A command's handler: the option's value (empty for options without one) in, exit status out.
using Handler = int (*)(const EntryContext&, const std::string& value);

struct CommandOption {
    std::string_view name;
    std::string_view valueKind; // "date", "version"; empty when the option takes no value
    std::string_view example;   // shown when the value is missing
    bool rootTestInEntry;
    Handler handler;
};

int runCheckForUpdates(const EntryContext& c, const std::string&) {
    return checkForUpdates(c.command);
}
int runClearNudge(const EntryContext& c, const std::string&) {
    return clearNudge(c.command);
}
int runDisableUpdatesUntil(const EntryContext& c, const std::string& date) {
    return finish(c.command, disableUpdatesUntil(c.command.mac, date));
}
int runResumeUpdates(const EntryContext& c, const std::string&) {
    return finish(c.command, resumeUpdates(c.command.mac));
}
int runSkipMacOSVersion(const EntryContext& c, const std::string& version) {
    return finish(c.command, skipMacOSVersion(c.command.mac, version));
}
int runRemoveSkip(const EntryContext& c, const std::string&) {
    return finish(c.command, removeSkip(c.command.mac));
}

// Only requested: the process ends at once, without waiting for the check.
int runUpdateVeltrane(const EntryContext& c, const std::string&) {
    c.hooks.checkForNewAppVersion();
    return 0;
}

// The order in which the options are tested: the first one present wins.
constexpr std::array<CommandOption, 7> commandOptions{{
    {"--clear-nudge", "", "", true, runClearNudge},
    {"--check-for-updates", "", "", false, runCheckForUpdates},
    {"--disable-updates-until", "date", "7/2/26", false, runDisableUpdatesUntil},
    {"--resume-updates", "", "", false, runResumeUpdates},
    {"--skip-macosversion", "version", "14.1", false, runSkipMacOSVersion},
    {"--remove-skip", "", "", false, runRemoveSkip},
    {"--update-veltrane", "", "", false, runUpdateVeltrane},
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
               const EntryContext& entry) {
    const auto& context = entry.command;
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
    return option.handler(entry, value);
}

// Why root must not run what the bundle holds; none when it may.
std::optional<std::string> rootRefusal(const platform::MacPaths& paths) {
    const auto* held = paths.heldBundle();
    const auto why = held ? whyRootRefuses(platform::bundleParts(*held))
                          : std::optional<std::string>("the bundle folder is not held");
    return why ? std::optional(platform::notRunning(paths.bundle(), *why)) : std::nullopt;
}

} // namespace

int runProcessEntry(const std::vector<std::string>& arguments, const FindMac& findMac,
                    const EntryHooks& hooks, std::ostream& out, std::ostream& err) {
    if (has(arguments, "--help") || has(arguments, "-h")) {
        out << usageText() << '\n';
        return 0;
    }
    const auto found = findMac();
    if (!found) {
        err << found.error().message << '\n';
        return 1;
    }
    if (*found == nullptr) {
        err << "❌ Veltrane runs only on a Mac: no System/Library/CoreServices/SystemVersion.plist "
               "was found above its executable.\n";
        return 1;
    }
    const auto& mac = **found;
    if (mac.users.hasRootRights()) {
        if (const auto refusal = rootRefusal(mac.paths)) {
            err << *refusal << '\n';
            return 1;
        }
    }
    const EntryContext context{{mac, out, err}, hooks};
    for (const auto& option : commandOptions) {
        if (has(arguments, option.name)) {
            return runCommand(option, arguments, context);
        }
    }
    return hooks.startAgent();
}

} // namespace veltrane::cli
