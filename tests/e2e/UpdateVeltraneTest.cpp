#include "plist/Codec.hpp"
#include "testkit/MacUnderTest.hpp"
#include "testkit/ServiceUnderTest.hpp"
#include "testkit/WaitUntil.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

std::string feedWith(const std::string& version, const std::string& minimumSystem) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:veltrane="https://dorvik.com/xml-namespaces/veltrane-feed">
  <channel>
    <title>Veltrane</title>
    <item>
      <title>Veltrane )" +
           version + R"(</title>
      <veltrane:version>)" +
           version + R"(</veltrane:version>
      <veltrane:shortVersionString>)" +
           version + R"(</veltrane:shortVersionString>
      <veltrane:minimumSystemVersion>)" +
           minimumSystem + R"(</veltrane:minimumSystemVersion>
      <veltrane:downloadLink>https://downloads.dorvik.com/Veltrane-)" +
           version + R"(.pkg</veltrane:downloadLink>
    </item>
  </channel>
</rss>)";
}

void withoutFeed(const MacUnderTest& mac) {
    const auto file = mac.onHost("/Applications/Veltrane.app/Contents/Resources/Deployment.plist");
    auto deployment = plist::parse(readText(file));
    deployment->as<plist::Dictionary>()->erase("UpdateFeedURL");
    writeFile(file, plist::writeXml(*deployment));
}

// The detached check's last line, once it has written one after the command's own.
std::string resultLine(const MacUnderTest& mac, std::size_t logStart) {
    const auto log = mac.onHost("/private/var/log/com.dorvik.veltrane.log");
    std::string last;
    waitUntil(
        [&] {
            const auto lines = splitLines(readText(log).substr(logStart));
            if (lines.size() < 2 || lines.back().starts_with("ℹ️  Checking")) {
                return false;
            }
            last = lines.back();
            return true;
        },
        10s, 50ms);
    return last;
}

TEST(UpdateVeltrane, ExitsAtOnceAndTheDetachedCheckLogsWhatItFound) {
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
        MacUnderTest mac;
        const ServiceUnderTest service(mac.root());
        if (c.feed) {
            service.feed("primary", *c.feed);
        }
        if (!c.configured) {
            withoutFeed(mac);
        }
        const auto logStart =
            readText(mac.onHost("/private/var/log/com.dorvik.veltrane.log")).size();
        const auto result = mac.run({"--update-veltrane"}, RunAs::User, 10s);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.standardOutput, "");
        ASSERT_FALSE(result.logLines.empty());
        EXPECT_EQ(result.logLines.front(), "🖥️  CLI: --update-veltrane");
        EXPECT_EQ(resultLine(mac, logStart), c.line);
    }
}

} // namespace
} // namespace veltrane::testing
