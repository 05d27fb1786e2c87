#include "testkit/MacWithStandIns.hpp"

#include "plist/Codec.hpp"
#include "testkit/ChildProcesses.hpp"
#include "testkit/WaitUntil.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace veltrane::testing {
namespace {

const std::string standIns = "/private/var/db/stand-ins";

} // namespace

// The SimulatedMac acts as uid 0 for Root and as the simulated user otherwise. network_ trusts the
// made Mac's cert.pem.
MacWithStandIns::MacWithStandIns(RunAs as, std::vector<std::string> options)
    : made_(std::move(options)),
      mac_(made_.root(), "/Applications/Veltrane.app", as == RunAs::Root ? 0 : made_.userUid()),
      network_(made_.onHost("/etc/ssl/cert.pem")) {}

void MacWithStandIns::answer(std::string_view tool, std::string_view key,
                             std::string_view standardOutput, std::string_view standardError,
                             int status, const std::vector<std::string>& creates) const {
    // Each tool has its own folder. An answer is four files named after the key: stdout, stderr,
    // the status as decimal text, and creates, one path per line and empty when there are none.
    const auto folder = onHost(standIns + "/" + std::string(tool));
    const auto base = std::string(key);
    writeFile(folder / (base + ".stdout"), std::string(standardOutput));
    writeFile(folder / (base + ".stderr"), std::string(standardError));
    writeFile(folder / (base + ".status"), std::to_string(status));
    std::string folders;
    for (const auto& path : creates) {
        folders += path + "\n";
    }
    writeFile(folder / (base + ".creates"), folders);
}

void MacWithStandIns::delay(std::string_view tool, std::string_view key,
                            std::chrono::seconds wait) const {
    writeFile(onHost(standIns + "/" + std::string(tool)) / (std::string(key) + ".sleep"),
              std::to_string(wait.count()));
}

void MacWithStandIns::duringThePrompt(std::string_view commands) const {
    const auto hook = onHost(standIns + "/osascript/prompting");
    writeFile(hook, "#!/bin/bash\n" + std::string(commands));
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
}

std::vector<StandInCall> MacWithStandIns::calls() const {
    return standInCalls(made_);
}

std::vector<StandInCall> MacWithStandIns::callsOnceThereAre(std::size_t count) const {
    std::vector<StandInCall> made;
    // `made` keeps the last reading even when the count is never reached, so the caller gets
    // whatever calls there were.
    waitUntil([&] {
        made = calls();
        return made.size() >= count;
    });
    return made;
}

std::vector<StandInCall> MacWithStandIns::callsOnceToolsEnded() const {
    // EXPECT only records a failure; the calls are returned either way.
    EXPECT_TRUE(childProcessesEnded()) << "a tool is still running";
    return calls();
}

std::optional<plist::Dictionary> MacWithStandIns::aliceRuntimeState() const {
    const auto file = onHost("/Users/alice/Library/Preferences/com.dorvik.veltrane-runtime.plist");
    if (!std::filesystem::exists(file)) {
        return std::nullopt;
    }
    const auto parsed = plist::parse(readText(file));
    // A file that does not parse, or holds something other than a dictionary, gives nullopt, just
    // as a missing file does.
    return parsed && parsed->is<plist::Dictionary>()
               ? std::optional(*parsed->as<plist::Dictionary>())
               : std::nullopt;
}

bool MacWithStandIns::logged(std::string_view line) const {
    // Entries are compared whole and exactly, not as substrings.
    const auto entries = log.entries();
    return std::ranges::find(entries, line) != entries.end();
}

} // namespace veltrane::testing
