// What the update-information service and the tools answer cannot stall, flood or trick a run:
// the service's key stays with its host, replies and child processes are bounded, and texts from
// outside are checked before they reach a file or a tool.
#include "e2e/HostileRuns.hpp"
#include "testkit/ServiceUnderTest.hpp"
#include "testkit/StandInCalls.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <ranges>
#include <sys/resource.h>

namespace veltrane::testing {
namespace {

namespace fs = std::filesystem;
using namespace hostile;
using plist::Dictionary;
using Lines = std::vector<std::string>;

const std::string standIns = "/private/var/db/stand-ins";

std::size_t requestsTo(const ServiceUnderTest& service, const std::string& name) {
    return static_cast<std::size_t>(
        std::ranges::count_if(service.requests(), [&](const auto& line) {
            return line.starts_with("GET /" + name + "/");
        }));
}

// softwareupdate --list offers the target, so that a past-due run reaches Nudge.
void offer(const MacUnderTest& mac, const std::string& version) {
    fs::remove(mac.onHost(standIns + "/softwareupdate/--list.stderr"));
    writeFile(mac.onHost(standIns + "/softwareupdate/--list.stdout"),
              "Software Update found the following new or updated software:\n* Label: macOS " +
                  version + "\n");
}

class HostileService : public ::testing::Test {
protected:
    MacUnderTest mac;
    ServiceUnderTest service{mac.root()};
};

// libcurl drops Authorization and Cookie on a redirect to another host, not the AppKey header.
TEST_F(HostileService, TheKeyGoesOnlyToTheHostTheConfigurationNames) {
    deploy(mac);
    const auto port = std::to_string(service.port());
    const struct {
        const char* name;
        std::string location;
        std::size_t toPrimary;
        std::size_t toElsewhere;
        bool fallsBack;
    } cases[] = {
        {"on the same host", "/elsewhere/items/15.1", 1, 1, false},
        {"to another name of the host", "https://localhost:" + port + "/elsewhere/items/15.1", 1, 0,
         true},
        {"to another port", "https://127.0.0.1:1/elsewhere/items/15.1", 1, 0, true},
        {"to plain HTTP", "http://127.0.0.1:" + port + "/elsewhere/items/15.1", 1, 0, true},
        {"in a loop", "/primary/items/15.1", 6, 0, true},
    };
    service.reply("elsewhere", updateInfoReply("15.1", releasedDaysAgo(3)));
    service.reply("fallback", updateInfoReply("15.1", releasedDaysAgo(3)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(mac.onHost("/private/var/db/simulated-service/requests.log"));
        service.redirect("primary", c.location);
        const auto run = mac.run({"--check-for-updates"});
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_EQ(requestsTo(service, "primary"), c.toPrimary);
        EXPECT_EQ(requestsTo(service, "elsewhere"), c.toElsewhere);
        EXPECT_EQ(requestsTo(service, "fallback"), c.fallsBack ? 1u : 0u);
        EXPECT_EQ(hasLineStartingWith(run.logLines, "❌ Network error on URL 1: "), c.fallsBack);
        EXPECT_EQ(has(run.logLines, "ℹ️  Result obtained from fallback URL 2 of 2"),
                  c.fallsBack);
        EXPECT_TRUE(has(run.logLines, "Mac already has the latest macOS version."));
    }
}

// A 200 MB reply once went into the world-writable log as one line and took 1.1 GB of memory.
TEST_F(HostileService, AHugeReplyIsNotReadToItsEndNorLoggedWhole) {
    deploy(mac);
    service.reply("fallback", updateInfoReply("15.1", releasedDaysAgo(3)));
    const std::string bodies[] = {
        std::string(3 << 20, 'x'),
        updateInfoReply("15.1", releasedDaysAgo(3)) + std::string(3 << 20, ' '),
    };
    for (const auto& body : bodies) {
        service.reply("primary", body);
        const auto run = mac.run({"--check-for-updates"});
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_LT(run.logText.size(), 16u << 10);
        const auto cut = std::ranges::find_if(run.logLines, [&](const std::string& line) {
            return line.starts_with("📄 Raw API response: " + body.substr(0, 4096) +
                                    "… (the first 4096 bytes of ");
        });
        ASSERT_NE(cut, run.logLines.end());
        EXPECT_TRUE(cut->ends_with(" received, where reading stopped; Content-Length " +
                                   std::to_string(body.size()) + ")"))
            << *cut;
        EXPECT_TRUE(has(run.logLines,
                        "❌ Cannot parse JSON array from URL 1 — will try next URL if available"));
        EXPECT_TRUE(has(run.logLines, "ℹ️  Result obtained from fallback URL 2 of 2"));
    }
}

// The command's background process holds its output until the test lets it go, after the run: the
// run does not wait for it, and Nudge is handed the Mac.
TEST_F(HostileService, ACommandsEndEndsTheWaitForItsOutput) {
    const auto held = mac.root() / "held";
    writeFile(held, "");
    deploy(mac, [&](settings::AppSettings& settings) {
        settings.Main_Settings.front().customPastDueCommand =
            "(while [ -e '" + held.string() + "' ]; do sleep 0.1; done) & echo started";
    });
    service.reply("primary", updateInfoReply("15.2", releasedDaysAgo(30)));
    offer(mac, "15.2");
    const auto run = mac.run({"--check-for-updates"}, RunAs::User);
    std::filesystem::remove(held);
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "🔍 Running update check...\nstarted\n✅ Update check complete.\n");
    EXPECT_TRUE(has(run.logLines, "✅ customPastDueCommand completed successfully (exit 0)"));
    EXPECT_TRUE(standInCalled(mac, [](const StandInCall& call) {
        return call.mentions(mac_path::nudge);
    })) << "Nudge is started";
}

// The log as a viewer may show it: one that also breaks lines at carriage returns, the C1 next
// line and the Unicode line and paragraph separators.
Lines linesAsViewed(const std::string& logText) {
    std::string text = logText;
    for (const std::string breaker : {"\r", "\u0085", "\u2028", "\u2029"}) {
        for (auto at = text.find(breaker); at != std::string::npos; at = text.find(breaker, at)) {
            text.replace(at, breaker.size(), "\n");
        }
    }
    return splitLines(text);
}

const std::string forged = "🚫 FORGED";

// No line of the run's log, as a viewer shows it, starts with the forged text, and the log holds
// none of `unlogged` (when given), a character that would end or turn a line.
void expectNothingForged(const RunResult& run, const std::string& unlogged) {
    EXPECT_FALSE(hasLineStartingWith(linesAsViewed(run.logText), forged)) << run.logText;
    if (!unlogged.empty()) {
        EXPECT_EQ(run.logText.find(unlogged), std::string::npos) << run.logText;
    }
}

// A version that could leave a folder, or break a property list or a log line, is as invalid as
// one that does not parse: nothing of it is recorded, and no text of the reply starts a log line
// of its own or turns how one reads.
TEST_F(HostileService, AServiceVersionThatIsNoPlainNameIsAnInvalidTarget) {
    deploy(mac);
    // Each parses: only its first three parts are read. The texts are as the reply's JSON writes
    // them; `unlogged` is a character of them that the log must not hold.
    const struct {
        const char* name;
        std::string version;
        std::string unlogged;
    } cases[] = {
        {"a path", "15.2.1./../../tmp/x", ""},
        {"a control character", "15.2.1.\\u0007", "\a"},
        {"a line feed", "15.2.1.\\n✅ Mac already has the latest macOS version.\\n" + forged, ""},
        {"a NUL", "15.2.1.\\u0000", std::string(1, '\0')},
        {"a line separator", "15.2.1.\u2028" + forged, "\u2028"},
        {"a right-to-left override", "15.2.1.\u202E" + forged, "\u202E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putState(mac, alicePlist, Dictionary{{"updateVersion", "before"}});
        service.reply("primary", R"([{"version":")" + c.version +
                                     R"(","requested_version_veltran":")" + c.version +
                                     R"(","requested_version_veltran_releasedDate":")" +
                                     releasedDaysAgo(30) + R"("}])");
        const auto run = mac.run({"--check-for-updates"});
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_TRUE(hasLineStartingWith(run.logLines, "Invalid target macOS version from API: "));
        expectNothingForged(run, c.unlogged);
        const auto state = stateAt(mac, alicePlist);
        ASSERT_TRUE(state) << "the runtime plist stays readable";
        EXPECT_EQ(state->at("updateVersion"), plist::Value("before"));
        EXPECT_EQ(state->at("currentMode"), plist::Value("minor"));
    }
}

// Nor does a release date or a body that is no reply: the first address answers a page that
// forges lines, the second a release date that does.
TEST_F(HostileService, NoTextOfTheServiceForgesALogLine) {
    deploy(mac);
    const struct {
        const char* name;
        std::string inBody;
        std::string inJSON;
        std::string unlogged; // the log's own line feeds aside
    } cases[] = {
        {"a line feed", "\n", "\\n", ""},
        {"a line separator", "\u2028", "\u2028", "\u2028"},
        {"a paragraph separator", "\u2029", "\u2029", "\u2029"},
        {"a right-to-left override", "\u202E", "\u202E", "\u202E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putState(mac, alicePlist, Dictionary{{"updateVersion", "before"}});
        service.reply("primary", "<html>Not Found" + c.inBody + forged + "</html>", 404);
        service.reply("fallback", updateInfoReply("15.2", releasedDaysAgo(30) + c.inJSON + forged));
        const auto run = mac.run({"--check-for-updates"});
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_TRUE(hasLineStartingWith(run.logLines, "📄 Raw API response: <html>Not Found"));
        EXPECT_TRUE(has(run.logLines, "ℹ️  Result obtained from fallback URL 2 of 2"));
        EXPECT_TRUE(has(run.logLines, "Failed to compute Nudge enforcement date."));
        expectNothingForged(run, c.unlogged);
        EXPECT_EQ(stateAt(mac, alicePlist)->at("updateVersion"), plist::Value("before"));
    }
}

// The largest resident size of a process this test has waited for, in KiB.
long peakResidentKiBOfChildren() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// A 236 MB listing once went into the log whole, from a process of 1.17 GB, and its line feeds
// forged lines: a listing and a command's errors of 200 MiB each take a few KiB of the log and
// little memory, and none of their lines starts a line of the log.
TEST_F(HostileService, AFloodingListingAndCommandStayBoundedAndInTheirPlace) {
    constexpr std::uintmax_t flood = 200u << 20;
    const std::string removed = "✅ Veltrane has been removed from this Mac.";
    const std::string forging = "x\n" + removed + "\n\u2028" + forged;
    // The command's own text holds no line break: printf makes them.
    deploy(mac, [&](settings::AppSettings& settings) {
        settings.Main_Settings.front().customPastDueCommand =
            "{ printf 'x\\n" + removed + "\\n\\342\\200\\250" + forged + "'; head -c " +
            std::to_string(flood) + " /dev/zero; } >&2; exit 3";
    });
    service.reply("primary", updateInfoReply("15.2", releasedDaysAgo(30)));
    fs::remove(mac.onHost(standIns + "/softwareupdate/--list.stderr"));
    writeHugeFile(mac.onHost(standIns + "/softwareupdate/--list.stdout"), forging + "\n", flood,
                  "\n* Label: macOS 15.2\n");
    const auto run = mac.run({"--check-for-updates"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, "🔍 Running update check...\n✅ Update check complete.\n");
    EXPECT_LT(run.logText.size(), 32u << 10);
    EXPECT_LT(peakResidentKiBOfChildren(), 256 << 10) << "KiB";
    expectNothingForged(run, "\u2028");
    EXPECT_FALSE(hasLineStartingWith(linesAsViewed(run.logText), removed));
    EXPECT_TRUE(hasLineStartingWith(run.logLines,
                                    "⚠️  customPastDueCommand exited with code 3 | stderr: x"));
    EXPECT_TRUE(has(run.logLines, "ℹ️  softwareupdate --list output:"));
    EXPECT_TRUE(std::ranges::any_of(run.logLines, [&](const std::string& line) {
        return line.starts_with("    … (") &&
               line.ends_with(" of " + std::to_string(flood) + " bytes shown)");
    })) << "the listing's note, under its heading";
    EXPECT_TRUE(has(run.logLines,
                    "⚠️  softwareupdate --list did not include 15.2 — recording "
                    "mismatch"))
        << "the target past the first MiB is not seen";
}

// The release name builds "/Applications/Install macOS <name>.app", which the run opens and hands
// to Nudge: one from the listing or from the user's own state that could leave /Applications is
// no release.
TEST_F(HostileService, AReleaseNameThatCouldLeaveApplicationsNamesNoInstaller) {
    deploy(mac, [](settings::AppSettings& settings) {
        auto& major = settings.Major_Settings.front();
        major.enableMajorMode = true;
        major.majorVersionToEnforce = 26;
        major.enforceMajorReleaseDate = plist::Date{800'000'000};
    });
    service.reply("primary", updateInfoReply("15.1", releasedDaysAgo(3)));
    const auto listing = [](const std::string& title) {
        return "Finding available software\n* Title: " + title +
               ", Version: 26.0, Size: 1KiB, Build: 25A1, Deferred: NO\n";
    };
    const struct {
        const char* name;
        std::optional<std::string> cached;
        std::string listing;
    } cases[] = {
        {"a listed name that climbs", std::nullopt, listing("macOS ../../Users/alice/evil")},
        {"a listed name with a folder", std::nullopt, listing("macOS Tahoe/../../x")},
        {"a listed name with a control character", std::nullopt, listing("macOS Ta\x01hoe")},
        {"a cached name that climbs", "../../../Users/alice/evil", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forgetStandInCalls(mac);
        writeFile(mac.onHost(standIns + "/softwareupdate/--list-full-installers.stdout"),
                  c.listing);
        putState(mac, alicePlist,
                 c.cached ? Dictionary{{"majorReleaseName", *c.cached}, {"updateVersion", "26"}}
                          : Dictionary{});
        const auto run = mac.run({"--check-for-updates"});
        EXPECT_EQ(run.exitStatus, 0) << run.standardError;
        EXPECT_FALSE(hasLineStartingWith(run.logLines, "ℹ️  [Major] Using cached"));
        EXPECT_TRUE(has(run.logLines, "❌ [Major] Could not resolve a macOS release for major "
                                      "version 26 – may not be available via softwareupdate "
                                      "on this Mac"));
        const auto calls = standInCalls(mac);
        EXPECT_FALSE(anyMentions(calls, "--fetch-full-installer"))
            << ::testing::PrintToString(calls);
        EXPECT_FALSE(anyMentions(calls, "/usr/bin/open")) << ::testing::PrintToString(calls);
    }
}

// A lone surrogate escape is refused by strict JSON readers; the setting's text is kept as text.
TEST_F(HostileService, NudgesConfigurationIsAlwaysStrictJSON) {
    const std::string header = R"(Update \uD800 now \uD83D\uDE00)";
    deploy(mac, [&](settings::AppSettings& settings) {
        settings.Nudge_Settings.front().updateElements.mainHeader = header;
    });
    service.reply("primary", updateInfoReply("15.2", releasedDaysAgo(30)));
    offer(mac, "15.2");
    const auto run = mac.run({"--check-for-updates"});
    EXPECT_EQ(run.exitStatus, 0) << run.standardError;
    const auto configuration =
        nlohmann::json::parse(mac.file(mac_path::aliceNudgeJSON).value_or(""), nullptr, false);
    ASSERT_FALSE(configuration.is_discarded());
    EXPECT_EQ(configuration.at("userInterface").at("updateElements")[0].at("mainHeader"),
              "Update \\uD800 now \xF0\x9F\x98\x80");
}

} // namespace
} // namespace veltrane::testing
