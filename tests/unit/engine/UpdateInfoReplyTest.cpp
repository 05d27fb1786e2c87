/*
 * Checks judgeUpdateInfoReply, which turns one HTTP outcome, the chain position and the earlier
 * raw response into a verdict. The verdict carries log lines, an optional result, the raw response
 * and flags. chainAfter maps each verdict onto the four ways a client chain goes on, so every case
 * states the expected next step and the exact log lines. Cases cover transport failures, status
 * codes, body shapes, long and cut bodies, characters that could split or disguise a log line, and
 * bodies that are not UTF-8 text.
 */
#include "engine/UpdateInfoReply.hpp"

#include "testkit/FakeHttpClient.hpp"

#include <gtest/gtest.h>

namespace veltrane::engine {
namespace {

using testing::notConnected;
using testing::reply;
using testing::timedOut;
using testing::transportError;

using Lines = std::vector<std::string>;

// How a verdict steers the chain: it stops, tries the next address with a falling-back line, moves
// on silently without one, or returns the result.
enum class Chain { Stops, TriesNext, MovesOnSilently, Returns };

// Stopping is checked first, so being offline or forbidden outranks a result or tryNext. A reply
// whose version is the word forbidden therefore stops rather than moving on.
Chain chainAfter(const ReplyVerdict& verdict) {
    if (verdict.offline || verdict.apiMessage == "forbidden") {
        return Chain::Stops;
    }
    if (verdict.result) {
        return Chain::Returns;
    }
    return verdict.tryNext ? Chain::TriesNext : Chain::MovesOnSilently;
}

// Unlike the client test's reply, this one also names the requested version, so the extracted line
// shows it instead of nil.
const std::string complete =
    R"([{"version":"15.2","requested_version_veltran":"15.2","requested_version_veltran_releasedDate":"2026-06-01"}])";

// Position 2 and an empty earlier raw response are used throughout, so every line names URL 2 and
// only the current body can count as forbidden.
TEST(JudgeUpdateInfoReply, EachReplyClassHasItsLogLinesAndItsWayOn) {
    // A timeout counts as network unavailable and stops like a lost connection. Any 5xx is
    // reported as a server error without logging the body. Forbidden matches in any letter case,
    // even in a 200 reply. A 404 body is parsed like a 200 one. The array must hold only objects.
    // A result needs a string version and a release date, and a numeric version reads as nil.
    const struct {
        const char* name;
        platform::HttpOutcome outcome;
        Chain chain;
        std::vector<std::string> lines;
    } cases[] = {
        {"not connected",
         notConnected(),
         Chain::Stops,
         {"⚠️ Network unavailable (no internet connection) on URL 2"}},
        {"timed out",
         timedOut(),
         Chain::Stops,
         {"⚠️ Network unavailable (request timed out (poor connection)) on URL 2"}},
        {"another transport error",
         transportError("SSL certificate problem"),
         Chain::TriesNext,
         {"❌ Network error on URL 2: SSL certificate problem — will try next URL if available"}},
        {"a transport error quoting the server's names on lines of their own",
         transportError("SSL: no alternative name matches 'a\n✅ forged'"),
         Chain::TriesNext,
         {"❌ Network error on URL 2: SSL: no alternative name matches 'a\uFFFD✅ forged' — will "
          "try next URL if available"}},
        {"no data",
         platform::HttpResponse{200, std::nullopt},
         Chain::TriesNext,
         {"❌ No data received from URL 2 — will try next URL if available"}},
        {"a server error, whatever the body",
         reply(503, complete),
         Chain::TriesNext,
         {"⚠️ Server error 503 from URL 2 — will try next URL if available"}},
        {"forbidden in any letter case",
         reply(403, R"({"message":"ForBIDden"})"),
         Chain::Stops,
         {"📄 Raw API response: {\"message\":\"ForBIDden\"}",
          "🚫 Forbidden response from URL 2 — stopping URL chain"}},
        {"forbidden even in a complete reply",
         reply(200, R"([{"version":"forbidden"}])"),
         Chain::Stops,
         {"📄 Raw API response: [{\"version\":\"forbidden\"}]",
          "🚫 Forbidden response from URL 2 — stopping URL chain"}},
        {"a 404 page",
         reply(404, "Not Found"),
         Chain::TriesNext,
         {"📄 Raw API response: Not Found",
          "❌ Cannot parse JSON array from URL 2 — will try next URL if available"}},
        {"an empty array",
         reply(200, "[]"),
         Chain::TriesNext,
         {"📄 Raw API response: []",
          "❌ Cannot parse JSON array from URL 2 — will try next URL if available"}},
        {"an object",
         reply(200, R"({"version":"15.2"})"),
         Chain::TriesNext,
         {"📄 Raw API response: {\"version\":\"15.2\"}",
          "❌ Cannot parse JSON array from URL 2 — will try next URL if available"}},
        {"an array with a non-object",
         reply(200, R"([{"version":"15.2"},1])"),
         Chain::TriesNext,
         {"📄 Raw API response: [{\"version\":\"15.2\"},1]",
          "❌ Cannot parse JSON array from URL 2 — will try next URL if available"}},
        {"an empty body",
         reply(200, ""),
         Chain::TriesNext,
         {"📄 Raw API response: ",
          "❌ Cannot parse JSON array from URL 2 — will try next URL if available"}},
        {"no release date",
         reply(200, R"([{"version":"15.2"}])"),
         Chain::MovesOnSilently,
         {"📄 Raw API response: [{\"version\":\"15.2\"}]",
          "📈 Extracted - latest version: '15.2' requested version veltran: 'nil' release date "
          "veltran: 'nil'",
          "Enforcement date calculations will be based from the release date veltran: 'nil'"}},
        {"a version that is a number counts as absent",
         reply(200, R"([{"version":15.2,"requested_version_veltran_releasedDate":"2026-06-01"}])"),
         Chain::MovesOnSilently,
         {"📄 Raw API response: [{\"version\":15.2,\"requested_version_veltran_releasedDate\":"
          "\"2026-06-01\"}]",
          "📈 Extracted - latest version: 'nil' requested version veltran: 'nil' release date "
          "veltran: '2026-06-01'",
          "Enforcement date calculations will be based from the release date veltran: "
          "'2026-06-01'"}},
        {"a 4xx reply is read like a 200",
         reply(404, complete),
         Chain::Returns,
         {"📄 Raw API response: " + complete,
          "📈 Extracted - latest version: '15.2' requested version veltran: '15.2' release date "
          "veltran: '2026-06-01'",
          "Enforcement date calculations will be based from the release date veltran: "
          "'2026-06-01'",
          "✅ API success from URL 2!"}},
    };
    // The raw-response line appears only for replies whose body was read as text; transport
    // failures, missing data and 5xx replies log their single line alone.
    for (const auto& [name, outcome, chain, lines] : cases) {
        SCOPED_TRACE(name);
        const auto verdict = judgeUpdateInfoReply(outcome, 2, "");
        EXPECT_EQ(chainAfter(verdict), chain);
        EXPECT_EQ(verdict.logLines, lines);
    }
}

// A server may send far more than any reply needs: the log line shows its first 4 KiB and what
// came, and a body cut short at the client's limit is no reply that parses.
TEST(JudgeUpdateInfoReply, ALongReplyIsShownInPartAndOneCutShortIsNoReply) {
    // padded still parses because JSON allows trailing blanks, so a long reply shown in part still
    // returns its result. The shown part is followed by the received count and, when known, the
    // Content-Length.
    const std::string padded = complete + std::string(5000, ' ');
    const std::string forbidden = std::string(5000, 'x') + "forbidden";
    // Here 4095 bytes plus the two bytes of é make 4097, so the shown part stops at 4095 bytes
    // while the count still says 4097 received.
    const std::string wide = std::string(4095, 'x') + "é"; // the character crosses 4096
    const struct {
        const char* name;
        platform::HttpResponse response;
        Chain chain;
        std::vector<std::string> lines;
    } cases[] = {
        {"a whole reply over 4 KiB",
         {200, padded, false, padded.size()},
         Chain::Returns,
         {"📄 Raw API response: " + padded.substr(0, 4096) + "… (the first 4096 bytes of " +
              std::to_string(padded.size()) + " received; Content-Length " +
              std::to_string(padded.size()) + ")",
          "📈 Extracted - latest version: '15.2' requested version veltran: '15.2' release date "
          "veltran: '2026-06-01'",
          "Enforcement date calculations will be based from the release date veltran: "
          "'2026-06-01'",
          "✅ API success from URL 2!"}},
        {"the cut never splits a character",
         {200, wide, false, std::nullopt},
         Chain::TriesNext,
         {"📄 Raw API response: " + std::string(4095, 'x') +
              "… (the first 4095 bytes of 4097 received)",
          "❌ Cannot parse JSON array from URL 2 — will try next URL if available"}},
        {"each line feed shown, and the cut counted in the body's bytes",
         {200, std::string(5000, '\n'), false, std::nullopt},
         Chain::TriesNext,
         {"📄 Raw API response: " +
              [] {
                  // Each of the 4096 line feeds is shown as a three-byte U+FFFD, so the shown text
                  // is 12288 bytes although the cut was made at 4096 body bytes.
                  std::string shown;
                  for (int i = 0; i < 4096; ++i) {
                      shown += "\uFFFD";
                  }
                  return shown;
              }() +
              "… (the first 4096 bytes of 5000 received)",
          "❌ Cannot parse JSON array from URL 2 — will try next URL if available"}},
        {"a body cut at the limit, even a complete one",
         {200, complete, true, 209'715'200},
         Chain::TriesNext,
         {"📄 Raw API response: " + complete + "… (the first " + std::to_string(complete.size()) +
              " bytes of " + std::to_string(complete.size()) +
              " received, where reading stopped; Content-Length 209715200)",
          "❌ Cannot parse JSON array from URL 2 — will try next URL if available"}},
        {"a cut body is not searched for forbidden",
         {200, forbidden, true, std::nullopt},
         Chain::TriesNext,
         {"📄 Raw API response: " + forbidden.substr(0, 4096) + "… (the first 4096 bytes of " +
              std::to_string(forbidden.size()) + " received, where reading stopped)",
          "❌ Cannot parse JSON array from URL 2 — will try next URL if available"}},
    };
    // bodyCut marks a body the client stopped reading. Such a body is neither parsed nor searched
    // for forbidden, and its summary adds where reading stopped, even when the part that came is
    // complete JSON.
    for (const auto& [name, response, chain, lines] : cases) {
        SCOPED_TRACE(name);
        const auto verdict = judgeUpdateInfoReply(response, 2, "");
        EXPECT_EQ(chainAfter(verdict), chain);
        EXPECT_EQ(verdict.logLines, lines);
    }
}

// Whatever of the service's texts could end a log line and forge the next, or turn how one reads,
// is shown as U+FFFD: in the members and in the raw body alike.
TEST(JudgeUpdateInfoReply, TheServicesTextsStayOneLogLineEach) {
    // body puts the breaker and then a forged success line into each of the three string members.
    // A member that kept a real line break would end its log line and start a forged one.
    const std::string replaced = "\uFFFD";
    const std::string forged = "✅ Mac already has the latest macOS version.";
    const auto body = [&](const std::string& breaker) {
        return R"([{"version":"15.2)" + breaker + forged +
               R"(","requested_version_veltran":"15.2)" + breaker + forged +
               R"(","requested_version_veltran_releasedDate":"2026-06-01)" + breaker + forged +
               R"("}])";
    };
    // The lines of a reply that parses, its body shown as `shown`.
    const auto parsed = [&](const std::string& shown) {
        // A member is expected to keep its text up to the breaker, then U+FFFD, then the forged
        // text on the same line.
        const auto member = [&](const std::string& start) { return start + replaced + forged; };
        return Lines{
            "📄 Raw API response: " + shown,
            "📈 Extracted - latest version: '" + member("15.2") + "' requested version veltran: '" +
                member("15.2") + "' release date veltran: '" + member("2026-06-01") + "'",
            "Enforcement date calculations will be based from the release date veltran: '" +
                member("2026-06-01") + "'",
            "✅ API success from URL 2!"};
    };
    const struct {
        const char* name;
        std::string body;
        Lines lines;
    } cases[] = {
        {"a line feed, escaped in the body", body("\\n"), parsed(body("\\n"))},
        {"a line separator", body("\u2028"), parsed(body(replaced))},
        {"a paragraph separator", body("\u2029"), parsed(body(replaced))},
        {"a right-to-left override", body("\u202E"), parsed(body(replaced))},
        {"line feeds of a body that is no JSON",
         "Not Found\r\n" + forged,
         {"📄 Raw API response: Not Found" + replaced + replaced + forged,
          "❌ Cannot parse JSON array from URL 2 — will try next URL if available"}},
    };
    // In the escaped case the raw body holds only a backslash and an n, which are shown unchanged,
    // while the decoded members hold a real line feed and get U+FFFD. The other breakers are
    // literal characters, so they are replaced in the raw body as well. In the non-JSON body, CR
    // and LF each become one U+FFFD.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(judgeUpdateInfoReply(reply(200, c.body), 2, "").logLines, c.lines);
    }
}

// Only the first element is read: its extra member and the second element with version 99 leave
// the result as it is. A success keeps the raw response and reports the message success.
TEST(JudgeUpdateInfoReply, ASuccessCarriesTheResultAndTheRawResponse) {
    const auto verdict = judgeUpdateInfoReply(
        reply(200, R"([{"version":"15.2","requested_version_veltran_releasedDate":"2026-06-01",)"
                   R"("extra":[1,2]},{"version":"99"}])"),
        1, "");
    EXPECT_EQ(verdict.result, (VeltraneAPIResult{"15.2", "2026-06-01"}));
    EXPECT_EQ(verdict.apiMessage, "success");
    EXPECT_TRUE(verdict.rawResponse);
}

// The lone 0xE9 byte makes the body invalid UTF-8. So no raw response is kept and no raw line is
// logged, and the forbidden search uses the earlier raw response passed in, in any letter case.
// The first call therefore stops, and the second, whose earlier body lacks the word, only moves
// on.
TEST(JudgeUpdateInfoReply, ABodyThatIsNoTextLeavesTheEarlierRawResponse) {
    const std::string latin1 = "[{\"version\":\"15.2\xE9\"}]";
    const auto verdict = judgeUpdateInfoReply(reply(200, latin1), 2, "earlier FORBIDDEN body");
    EXPECT_EQ(verdict.rawResponse, std::nullopt);
    EXPECT_EQ(verdict.apiMessage, "forbidden");
    EXPECT_EQ(verdict.logLines,
              std::vector<std::string>{"🚫 Forbidden response from URL 2 — stopping URL chain"});

    const auto clean = judgeUpdateInfoReply(reply(200, latin1), 2, "earlier body");
    EXPECT_EQ(clean.logLines, std::vector<std::string>{"❌ Cannot parse JSON array from URL 2 — "
                                                       "will try next URL if available"});
}

} // namespace
} // namespace veltrane::engine
