/*
 * Runs the --update-veltrane command on a fresh simulated Mac for each case, with a feed served by
 * ServiceUnderTest, and checks what the detached update check writes to the shared log. Feeds are
 * built as raw XML text, so a case can put any markup, entity or oversized value into a field. The
 * log's length is taken before each run, and only the lines written after that offset are
 * compared. The command's own line comes first, and the result line follows once the check has
 * finished.
 */
#include "plist/Codec.hpp"
#include "testkit/MacUnderTest.hpp"
#include "testkit/ServiceUnderTest.hpp"
#include "testkit/WaitUntil.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

const std::string feedNamespace = "https://dorvik.com/xml-namespaces/veltrane-feed";

// The items are spliced in verbatim inside the channel, so a caller can append comments or more
// items. The namespace argument is what the veltrane: prefix binds to.
std::string feedOf(const std::string& items, const std::string& itemsNamespace = feedNamespace) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:veltrane=")" +
           itemsNamespace + R"(">
  <channel>
    <title>Veltrane</title>)" +
           items + R"(
  </channel>
</rss>)";
}

// The version fills both the title and the version element. The extra text goes in unescaped after
// the download link, so callers pass ready XML or entities.
std::string itemOf(const std::string& version, const std::string& shortVersion,
                   const std::string& downloadLink, const std::string& extra = "") {
    return R"(
    <item>
      <title>Veltrane )" +
           version + R"(</title>
      <veltrane:version>)" +
           version + R"(</veltrane:version>
      <veltrane:shortVersionString>)" +
           shortVersion + R"(</veltrane:shortVersionString>
      <veltrane:downloadLink>)" +
           downloadLink + "</veltrane:downloadLink>" + extra + R"(
    </item>)";
}

// For example, "1.1.0" gives the package address that the expected "is available" line quotes.
std::string downloadOf(const std::string& version) {
    return "https://downloads.dorvik.com/Veltrane-" + version + ".pkg";
}

// One item whose version doubles as its short version. For example, feedWith("2.0", "26.0") asks
// for a macOS newer than the Mac's, and the case expects "up to date".
std::string feedWith(const std::string& version, const std::string& minimumSystem) {
    return feedOf(itemOf(version, version, downloadOf(version),
                         "<veltrane:minimumSystemVersion>" + minimumSystem +
                             "</veltrane:minimumSystemVersion>"));
}

// Removes the feed address from the app's deployment settings on the host, so the check reports
// that no feed is configured.
void withoutFeed(const MacUnderTest& mac) {
    const auto file = mac.onHost("/Applications/Veltrane.app/Contents/Resources/Deployment.plist");
    auto deployment = plist::parse(readText(file));
    deployment->as<plist::Dictionary>()->erase("UpdateFeedURL");
    // Written back as XML over the same file.
    writeFile(file, plist::writeXml(*deployment));
}

// The detached check's last line, once it has written one after the command's own.
std::string resultLine(const MacUnderTest& mac, std::size_t logStart) {
    const auto log = mac.onHost("/private/var/log/com.dorvik.veltrane.log");
    std::string last;
    waitUntil(
        [&] {
            // Only the text after logStart counts, so lines from before this run are ignored.
            const auto lines = splitLines(readText(log).substr(logStart));
            // Fewer than two lines means only the command's own line is there. A last line
            // starting "Checking" means the check is still running, so the wait goes on.
            if (lines.size() < 2 || lines.back().starts_with("ℹ️  Checking")) {
                return false;
            }
            last = lines.back();
            return true;
        },
        patience, 50ms);
    // If the patience runs out, this stays empty and the caller's comparison shows it.
    return last;
}

TEST(UpdateVeltrane, ExitsAtOnceAndTheDetachedCheckLogsWhatItFound) {
    // Each case names a feed, or none to serve nothing, and whether the Mac is configured with a
    // feed address. It also gives the single line expected once the check ends.
    const struct {
        const char* name;
        std::optional<std::string> feed; // none: the service has no feed
        bool configured;
        std::string line;
    } cases[] = {
        {"a newer release", feedWith("1.1.0", "13.5"), true,
         "ℹ️  Veltrane 1.1.0 (1.1.0) is available: "
         "https://downloads.dorvik.com/Veltrane-1.1.0.pkg"},
        {"the release it runs", feedWith("1.0.0", "13.5"), true,
         "✅ Veltrane 1.0.0 (1.0.0) is up to date"},
        {"a newer release this macOS cannot take", feedWith("2.0", "26.0"), true,
         "✅ Veltrane 1.0.0 (1.0.0) is up to date"},
        {"no feed served", std::nullopt, true,
         "❌ Veltrane update check failed: the update feed answered with HTTP status 404"},
        {"no feed configured", std::nullopt, false,
         "ℹ️  No update feed is configured — Veltrane update check skipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Mac and service for each case, so no feed or log carries over between cases.
        MacUnderTest mac;
        const ServiceUnderTest service(mac.root());
        if (c.feed) {
            service.feed("primary", *c.feed);
        }
        if (!c.configured) {
            withoutFeed(mac);
        }
        // A byte offset into the log, taken before the run, that resultLine reads from.
        const auto logStart =
            readText(mac.onHost("/private/var/log/com.dorvik.veltrane.log")).size();
        const auto result = mac.run({"--update-veltrane"}, RunAs::User);
        EXPECT_EQ(result.exitStatus, 0);
        // Nothing on standard output: the command returns at once, and the result arrives only
        // through the log.
        EXPECT_EQ(result.standardOutput, "");
        ASSERT_FALSE(result.logLines.empty());
        EXPECT_EQ(result.logLines.front(), "🖥️  CLI: --update-veltrane");
        EXPECT_EQ(resultLine(mac, logStart), c.line);
    }
}

// A feed that would have dressed up the result window, opened a file or a share on one click,
// forged a log line or swollen the log is a failed check; its items are dropped, not its good ones.
TEST(UpdateVeltrane, AHostileFeedIsAFailedCheckToldInOneLine) {
    const std::string noUsableRelease =
        "❌ Veltrane update check failed: the update feed holds no usable release";
    const auto withNotes = [](const std::string& link) {
        return feedOf(
            itemOf("1.1.0", "1.1.0", downloadOf("1.1.0"),
                   "<veltrane:releaseNotesLink>" + link + "</veltrane:releaseNotesLink>"));
    };
    // Mimics another command's success line. It is appended after a line-feed entity, so a check
    // that kept the newline would log a second, false line.
    const std::string forged = "✅ customPastDueCommand completed successfully (exit 0)";
    // Every case but the redirects expects a single result line. The 3 MB feed pads a comment with
    // 3 << 20 = 3,145,728 bytes, past the 1 MiB limit.
    const struct {
        const char* name;
        std::string feed;
        std::optional<std::string> redirect; // the feed's address answers a redirect there
        std::string line;
    } cases[] = {
        {"HTML in the short version",
         feedOf(itemOf("9.9", "<![CDATA[<b style=\"color:red\">Your Mac is infected! Call …</b>]]>",
                       downloadOf("9.9"))),
         std::nullopt, noUsableRelease},
        {"an image of /dev/zero in the short version",
         feedOf(itemOf("9.9", "9.9 &lt;img src=\"/dev/zero\"&gt;", downloadOf("9.9"))),
         std::nullopt, noUsableRelease},
        {"HTML in the version", feedOf(itemOf("9.9&lt;b&gt;", "9.9", downloadOf("9.9"))),
         std::nullopt, noUsableRelease},
        {"a file release-notes link", withNotes("file:///Users/alice/Downloads/evil.command"),
         std::nullopt, noUsableRelease},
        {"an SMB release-notes link", withNotes("smb://host/share"), std::nullopt, noUsableRelease},
        {"a line feed in the download link",
         feedOf(itemOf("9.9", "9.9", downloadOf("9.9") + "&#10;" + forged)), std::nullopt,
         noUsableRelease},
        {"separators and an override forging a line in the short version",
         feedOf(itemOf("9.9", "9.9\u2028✅ Veltrane 1.0.0 (1.0.0) is up to date\u2029\u202Egnp.exe",
                       downloadOf("9.9"))),
         std::nullopt, noUsableRelease},
        {"a 400 kB version", feedOf(itemOf(std::string(400'000, '9'), "9.9", downloadOf("9.9"))),
         std::nullopt, noUsableRelease},
        {"a 3 MB feed",
         feedOf(itemOf("1.1.0", "1.1.0", downloadOf("1.1.0")) + "<!--" + std::string(3 << 20, 'x') +
                "-->"),
         std::nullopt, "❌ Veltrane update check failed: the update feed is larger than 1 MiB"},
        {"a foreign namespace",
         feedOf(itemOf("1.1.0", "1.1.0", downloadOf("1.1.0")), "https://example.com/other-feed"),
         std::nullopt, noUsableRelease},
        {"a hostile item beside a good one",
         feedOf(itemOf("9.9", "9.9 &lt;img src=\"/dev/zero\"&gt;", downloadOf("9.9")) +
                itemOf("1.1.0", "1.1.0", downloadOf("1.1.0"))),
         std::nullopt, "ℹ️  Veltrane 1.1.0 (1.1.0) is available: " + downloadOf("1.1.0")},
        {"a redirect to another host", "", "https://evil.example/<b>Call now</b>", ""},
        {"a redirect to a script", "", "javascript:alert('<img src=/dev/zero>')", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MacUnderTest mac;
        const ServiceUnderTest service(mac.root());
        service.feed("primary", c.feed);
        if (c.redirect) {
            service.feedRedirect("primary", *c.redirect);
        }
        // The feed's address appears both in the "Checking" line and in the refusal text for
        // redirects.
        const auto feedURL = service.baseURL("primary") + "appcast.xml";
        // Redirect cases leave their own line empty and expect a refusal that names the original
        // feed address.
        const auto line = c.redirect ? "❌ Veltrane update check failed: the update feed cannot "
                                       "be reached: a redirect that leaves " +
                                           feedURL + " was refused"
                                     : c.line;
        const auto log = mac.onHost("/private/var/log/com.dorvik.veltrane.log");
        const auto logStart = readText(log).size();
        const auto result = mac.run({"--update-veltrane"}, RunAs::User);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(resultLine(mac, logStart), line);
        // Exactly three lines, so no feed content may split into an extra line or add any other
        // entry.
        EXPECT_EQ(splitLines(readText(log).substr(logStart)),
                  (std::vector<std::string>{"🖥️  CLI: --update-veltrane",
                                            "ℹ️  Checking for Veltrane updates at " + feedURL,
                                            line}));
    }
}

} // namespace
} // namespace veltrane::testing
