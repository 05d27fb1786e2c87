/*
 * Tests the gates a run passes before it does any work: whether a notifier app is present, whether
 * the running macOS is a beta build, and which user the run acts for. Each test builds a fresh
 * in-process Mac and sets up files or a scripted seedutil answer. It then calls the gate and
 * checks the result together with the exact log lines and, for the beta check, the commands that
 * were run.
 */
#include "engine/RunGates.hpp"

#include "settings/BrandingSettings.hpp"
#include "testkit/MacPathsInTests.hpp"
#include "testkit/MacWithStandIns.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace veltrane::engine {
namespace {

using testing::InProcessMac;
using testing::MacWithStandIns;
using Lines = std::vector<std::string>;

using testing::mac_path::seedutil;

// With default branding and no custom app on disk the lookup fails. Once the custom app's
// directory exists on the host side, the branded location wins and is the only line logged.
TEST(NotifierExists, LooksForTheBrandedOrTheBundledNotifier) {
    InProcessMac mac;
    const auto platform = mac.platform();
    settings::BrandingSettings branding;
    EXPECT_FALSE(notifierExists(platform, {branding}));
    EXPECT_EQ(mac.log.entries().back(), "Notifier not found at ");

    const std::string custom = "/Library/Company/Notifier.app";
    // The directory is made through onHost so the code, looking at the Mac path, finds it; an
    // empty .app directory is enough for the check to pass.
    std::filesystem::create_directories(mac.onHost(custom));
    branding.customNotiferLocation = custom;
    // Clearing the log lets the next expectation compare the whole log, not just its last entry.
    mac.log.clear();
    EXPECT_TRUE(notifierExists(platform, {branding}));
    EXPECT_EQ(mac.log.entries(), Lines{"✅ Using custom Notifier location: " + custom});
}

TEST(IsBetaOS, ASeedSaysYesAnywhereInItsReport) {
    // The cases show the rule: the exact upper-case text YES anywhere in the report means a seed,
    // even inside a word or when seedutil exits non-zero. Lower-case yes, or a report that is not
    // valid UTF-8, counts as a release.
    const struct {
        const char* name;
        std::string report;
        int status;
        bool beta;
    } cases[] = {
        {"a release", "Currently enrolled in: (null)\n\nBuild is seed: NO\n", 0, false},
        {"a seed", "Currently enrolled in: DeveloperSeed\n\nBuild is seed: YES\n", 0, true},
        {"YES inside a word", "Currently enrolled in: YESSEED\n", 0, true},
        {"yes in lower case", "Build is seed: yes\n", 0, false},
        {"a report that is no text", "Build is seed: YES\xFF\n", 0, false},
        {"a failing seedutil that still says YES", "YES", 1, true},
    };
    for (const auto& [name, report, status, beta] : cases) {
        SCOPED_TRACE(name);
        // A fresh Mac per case keeps each log and call list to that case alone.
        MacWithStandIns mac;
        mac.answer("seedutil", "current", report, "", status);
        EXPECT_EQ(isBetaOS(mac.platform()), beta);
        EXPECT_EQ(mac.log.entries(), beta ? Lines{"Beta macOS detected; quitting."} : Lines{});
        // Also proves that seedutil current is run exactly once, by this process, whatever the
        // report says.
        EXPECT_EQ(mac.calls(), std::vector{testing::callByThisProcess(seedutil, {"current"})});
    }
}

TEST(ResolveRunUser, IsTheProcessUserUnlessItIsNoRealOne) {
    // UIDs 88 and 248 belong to the login-window and setup accounts appended to passwd below, so
    // they count as no real user. 777 has no passwd entry, so the name lookup fails. 0 and 501
    // resolve to their account names.
    const struct {
        uid_t acting;
        std::optional<RunUser> user;
        const char* line;
    } cases[] = {
        {501, RunUser{"alice", 501}, "✅ User: alice UID: 501"},
        {0, RunUser{"root", 0}, "✅ User: root UID: 0"},
        {88, std::nullopt, "Login environment detected"},
        {248, std::nullopt, "Login environment detected"},
        {777, std::nullopt, "getpwnam failed"},
    };
    for (const auto& [acting, user, line] : cases) {
        SCOPED_TRACE(acting);
        InProcessMac mac(acting);
        // Appends to the host copy of /etc/passwd, keeping the accounts the test Mac already
        // lists, with lines in the seven-field passwd form.
        std::ofstream(mac.onHost("/etc/passwd"), std::ios::app)
            << "_mbsetupuser:*:248:248:Setup User:/var/setup:/bin/bash\n"
            << "loginwindow:*:88:88:Login Window:/var/empty:/usr/bin/false\n";
        EXPECT_EQ(resolveRunUser(mac.platform()), user);
        // Every outcome, found or not, logs exactly one line.
        EXPECT_EQ(mac.log.entries(), Lines{line});
    }
}

} // namespace
} // namespace veltrane::engine
