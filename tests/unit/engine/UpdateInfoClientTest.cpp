/*
 * Drives UpdateInfoClient::fetchUpdateInfo through a simulated Mac. The Mac's fake HTTP client
 * answers requests by registered address and records them, and its log collects the client's
 * lines. Each case builds a fresh Chain, registers answers and fetches for version 15.1. It then
 * compares the result, the addresses asked for in order, and the log. Up to three addresses are
 * tried: the custom one when set, then the primary, then the fallback, numbered 1 to 3 in log
 * lines.
 */
#include "engine/UpdateInfoClient.hpp"

#include "settings/MainSettings.hpp"
#include "testkit/InProcessMac.hpp"

#include <gtest/gtest.h>

namespace veltrane::engine {
namespace {

using namespace std::chrono_literals;
using testing::InProcessMac;
using testing::notConnected;
using testing::reply;
using testing::transportError;
using Lines = std::vector<std::string>;

// Both bases end in a slash because request addresses are formed by appending
// items/<version>?macUUID=... straight onto a base, as the verbatim custom case below shows.
const settings::DeploymentConfiguration deployment{
    .primaryServiceURL = "https://primary.example/",
    .fallbackServiceURL = "https://fallback.example/api/",
    .serviceAppKey = "0123456789abcdef0123456789abcdef012",
    .archivePassword = std::nullopt,
    .updateFeedURL = std::nullopt,
    .teamIdentifier = std::nullopt,
};
// Carries both the version and the release date, so the client accepts it. onlyVersion lacks the
// release date, so that reply yields no result and the chain moves on.
const std::string complete =
    R"([{"version":"15.2","requested_version_veltran_releasedDate":"2026-06-01"}])";
const std::string onlyVersion = R"([{"version":"15.2"}])";
// What a complete reply yields: the version and release date of its first element.
const VeltraneAPIResult result{"15.2", "2026-06-01"};

std::string raw(const std::string& body) {
    return "📄 Raw API response: " + body;
}
Lines extractedWithoutDate() {
    return {"📈 Extracted - latest version: '15.2' requested version veltran: 'nil' release date "
            "veltran: 'nil'",
            "Enforcement date calculations will be based from the release date veltran: 'nil'"};
}
// Log lines of an accepted reply at chain position `position`; success(2), for example, ends with
// the success line for URL 2.
Lines success(int position) {
    return {"📈 Extracted - latest version: '15.2' requested version veltran: 'nil' release date "
            "veltran: '2026-06-01'",
            "Enforcement date calculations will be based from the release date veltran: "
            "'2026-06-01'",
            "✅ API success from URL " + std::to_string(position) + "!"};
}
Lines joined(std::initializer_list<Lines> parts) {
    Lines all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// mac is declared before platform because platform is initialised from it, and members are
// initialised in declaration order.
struct Chain {
    InProcessMac mac;
    platform::Platform platform = mac.platform();

    // Builds a new client on every call, with settings carrying only the custom address and with
    // the given timeouts (defaults when omitted). Requests and log lines still gather in mac
    // across calls.
    std::optional<VeltraneAPIResult> fetch(std::optional<std::string> custom,
                                           UpdateServiceTimeouts timeouts = {}) {
        settings::MainSettings main;
        main.customEngineURL = std::move(custom);
        UpdateInfoClient client(platform, main, deployment, timeouts);
        return client.fetchUpdateInfo("15.1");
    }
    Lines urls() const {
        Lines asked;
        for (const auto& request : mac.http.requests()) {
            asked.push_back(request.url);
        }
        return asked;
    }
};

// A 500, a transport error and an unparsable body each move on with a falling-back line. A
// forbidden reply and a missing connection stop the chain. A reply without release date moves on
// with no falling-back line. Running out of all three gives the exhausted line.
TEST(FetchUpdateInfo, TheChainStopsMovesOnOrReturnsByTheReply) {
    const std::string custom = "https://custom.example/";
    // macUUID is unknown because this test writes no hardware UUID file; compare the test that
    // does.
    const std::string customRequest = custom + "items/15.1?macUUID=unknown";
    const std::string primaryRequest = "https://primary.example/items/15.1?macUUID=unknown";
    const std::string fallbackRequest = "https://fallback.example/api/items/15.1?macUUID=unknown";
    const struct {
        const char* name;
        std::vector<std::pair<std::string, platform::HttpOutcome>> answers;
        std::optional<VeltraneAPIResult> result;
        Lines asked;
        Lines log;
    } cases[] = {
        {"the custom address answers",
         {{custom, reply(200, complete)}},
         result,
         {customRequest},
         joined({{"ℹ️  customEngineURL is set — will try first: " + custom, raw(complete)},
                 success(1)})},
        {"the primary answers after the custom address failed",
         {{custom, reply(500, "")}, {"https://primary", reply(200, complete)}},
         result,
         {customRequest, primaryRequest},
         joined({{"ℹ️  customEngineURL is set — will try first: " + custom,
                  "⚠️ Server error 500 from URL 1 — will try next URL if available",
                  "↩️  Falling back to next URL...", raw(complete)},
                 success(2),
                 {"ℹ️  Result obtained from fallback URL 2 of 3"}})},
        {"forbidden stops at the first address",
         {{custom, reply(403, R"({"message":"Forbidden"})")},
          {"https://primary", reply(200, complete)}},
         std::nullopt,
         {customRequest},
         {"ℹ️  customEngineURL is set — will try first: " + custom,
          raw(R"({"message":"Forbidden"})"),
          "🚫 Forbidden response from URL 1 — stopping URL chain"}},
        {"no network stops the chain",
         {{custom, notConnected()}, {"https://primary", reply(200, complete)}},
         std::nullopt,
         {customRequest},
         {"ℹ️  customEngineURL is set — will try first: " + custom,
          "⚠️ Network unavailable (no internet connection) on URL 1"}},
        {"a reply without release date moves on silently, and the last one ends the chain",
         {{custom, reply(404, "Not Found")},
          {"https://primary", transportError("Could not resolve host: primary.example")},
          {"https://fallback", reply(200, onlyVersion)}},
         std::nullopt,
         {customRequest, primaryRequest, fallbackRequest},
         joined({{"ℹ️  customEngineURL is set — will try first: " + custom, raw("Not Found"),
                  "❌ Cannot parse JSON array from URL 1 — will try next URL if available",
                  "↩️  Falling back to next URL...",
                  "❌ Network error on URL 2: Could not resolve host: primary.example — will try "
                  "next URL if available",
                  "↩️  Falling back to next URL...", raw(onlyVersion)},
                 extractedWithoutDate(),
                 {"❌ All 3 API URL(s) exhausted — no result obtained"}})},
        {"a reply without release date before a good one",
         {{custom, reply(200, onlyVersion)}, {"https://primary", reply(200, complete)}},
         result,
         {customRequest, primaryRequest},
         joined({{"ℹ️  customEngineURL is set — will try first: " + custom, raw(onlyVersion)},
                 extractedWithoutDate(),
                 {raw(complete)},
                 success(2),
                 {"ℹ️  Result obtained from fallback URL 2 of 3"}})},
    };
    // A fresh Chain per case keeps one case's requests and log lines out of the next.
    for (const auto& [name, answers, expected, asked, log] : cases) {
        SCOPED_TRACE(name);
        Chain chain;
        for (const auto& [prefix, outcome] : answers) {
            chain.mac.http.answer(prefix, outcome);
        }
        EXPECT_EQ(chain.fetch(custom), expected);
        EXPECT_EQ(chain.urls(), asked);
        EXPECT_EQ(chain.mac.log.entries(), log);
    }
}

// Leading and trailing blanks and tabs are trimmed, but nothing is added: without a trailing slash
// the path runs straight on, as in v2items. A value that is blank after trimming, empty or absent
// is ignored, so the primary is asked first and no customEngineURL line is logged.
TEST(FetchUpdateInfo, TheCustomAddressIsTrimmedOfBlanksAndTabsAndUsedVerbatim) {
    const struct {
        std::optional<std::string> custom;
        Lines asked;
        Lines firstLog;
    } cases[] = {
        {" \thttps://custom.example/v2/ \t",
         {"https://custom.example/v2/items/15.1?macUUID=unknown"},
         {"ℹ️  customEngineURL is set — will try first: https://custom.example/v2/"}},
        {"https://custom.example/v2",
         {"https://custom.example/v2items/15.1?macUUID=unknown"},
         {"ℹ️  customEngineURL is set — will try first: https://custom.example/v2"}},
        {" \t ", {"https://primary.example/items/15.1?macUUID=unknown"}, {}},
        {"", {"https://primary.example/items/15.1?macUUID=unknown"}, {}},
        {std::nullopt, {"https://primary.example/items/15.1?macUUID=unknown"}, {}},
    };
    for (const auto& [custom, asked, firstLog] : cases) {
        SCOPED_TRACE(custom.value_or("(none)"));
        Chain chain;
        // One answer covers every https address, so the first address asked succeeds and exactly
        // one request is made.
        chain.mac.http.answer("https://", reply(200, complete));
        EXPECT_EQ(chain.fetch(custom), result);
        EXPECT_EQ(chain.urls(), asked);
        const auto log = chain.mac.log.entries();
        // Only the first firstLog.size() lines are compared, so the log must hold at least that
        // many. For the ignored cases that count is zero, and those cases are judged by the
        // requested address alone.
        EXPECT_EQ(Lines(log.begin(), log.begin() + static_cast<long>(firstLog.size())), firstLog);
    }
}

// The hardware UUID written to the simulated plist replaces unknown in the query. The AppKey
// header comes from the deployment's service key and precedes Accept. With default timeouts the
// request's idle timeout is 20 seconds.
TEST(FetchUpdateInfo, AskingCarriesTheHardwareUUIDTheKeyAndTheAcceptHeader) {
    Chain chain;
    testing::writeFile(chain.mac.onHost("/private/var/db/simulated-machine.plist"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                       "<dict><key>HardwareUUID</key><string>5A1D-0C3E</string></dict></plist>\n");
    chain.mac.http.answer("https://", reply(200, complete));
    EXPECT_EQ(chain.fetch(std::nullopt), result);
    const auto requests = chain.mac.http.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, "https://primary.example/items/15.1?macUUID=5A1D-0C3E");
    EXPECT_EQ(requests[0].headers, (std::vector<std::pair<std::string, std::string>>{
                                       {"AppKey", "0123456789abcdef0123456789abcdef012"},
                                       {"Accept", "application/json"}}));
    EXPECT_EQ(requests[0].idleTimeout, 20s);
}

// The address with a space is rejected before any request goes out, and its line follows the
// customEngineURL line. It still takes position 1, so the primary reports itself as URL 2 of 3.
TEST(FetchUpdateInfo, AnInvalidAddressIsSkipped) {
    Chain chain;
    chain.mac.http.answer("https://", reply(200, complete));
    EXPECT_EQ(chain.fetch("https://bad host/"), result);
    EXPECT_EQ(chain.mac.log.entries()[1],
              "❌ Invalid URL — skipping: https://bad host/items/15.1?macUUID=unknown");
    EXPECT_EQ(chain.urls(), Lines{"https://primary.example/items/15.1?macUUID=unknown"});
    EXPECT_EQ(chain.mac.log.entries().back(), "ℹ️  Result obtained from fallback URL 2 of 3");
}

// No answer is registered for the silent address. After the one-second reply wait the whole chain
// ends, without trying the primary that would have answered, and the pending request is cancelled
// exactly once.
TEST(FetchUpdateInfo, NoReplyWithinTheWaitStopsTheChainAndCancelsTheRequest) {
    Chain chain;
    chain.mac.http.answer("https://primary", reply(200, complete));
    EXPECT_EQ(chain.fetch("https://silent.example/", {.idle = 20s, .reply = 1s}), std::nullopt);
    EXPECT_EQ(chain.mac.log.entries().back(),
              "⚠️ Semaphore timed out (no response within 1s) on URL 1");
    EXPECT_EQ(chain.urls(), Lines{"https://silent.example/items/15.1?macUUID=unknown"});
    EXPECT_EQ(chain.mac.http.cancelled(), 1);
}

} // namespace
} // namespace veltrane::engine
