/*
 * Runs CurlHttpClient against a simulated HTTPS service on the local machine, whose request log
 * shows what arrived and whether the key was accepted. The fixture's get sends one GET with the
 * AppKey header. It then blocks on a promise that the completion callback fulfils with either an
 * HttpResponse or a TransportError. The tests cover status delivery, how failures are classed,
 * which redirects are followed, the body size limit and cancellation.
 */
#include "platform/simulated/CurlHttpClient.hpp"

#include "testkit/MacUnderTest.hpp"
#include "testkit/ServiceUnderTest.hpp"
#include "testkit/WaitUntil.hpp"

#include <future>
#include <gtest/gtest.h>

namespace veltrane::platform::simulated {
namespace {

using namespace std::chrono_literals;
using testing::MacUnderTest;
using testing::ServiceUnderTest;

const std::string appKey = "simulated-app-key";

class CurlHttpClientTest : public ::testing::Test {
protected:
    // The outcome of one GET, waited for; `idle` is far beyond what a loaded machine takes.
    HttpOutcome get(CurlHttpClient& client, std::string url,
                    std::chrono::milliseconds idle = testing::patience) {
        // The callback captures the promise by reference, which holds only because the future is
        // awaited before get returns; task stays in scope until then.
        std::promise<HttpOutcome> outcome;
        auto task = client.get({std::move(url), {{"AppKey", appKey}}, idle},
                               [&](HttpOutcome answer) { outcome.set_value(std::move(answer)); });
        return outcome.get_future().get();
    }

    MacUnderTest mac;
    ServiceUnderTest service{mac.root()};
    // service and trusting are declared after mac because both are built from it: its root and its
    // CA bundle path. trusting verifies certificates against that bundle.
    CurlHttpClient trusting{mac.onHost("/etc/ssl/cert.pem")};
};

TEST_F(CurlHttpClientTest, RepliesComeOverVerifiedHttps) {
    // A 404 arrives as a response with its body rather than as a failure. The service sees curl's
    // default Accept because this request sets only AppKey.
    service.reply("primary", "[1,2]", 404);
    const auto outcome = get(trusting, service.baseURL("primary") + "items/15.1?macUUID=U");
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(outcome));
    EXPECT_EQ(std::get<HttpResponse>(outcome).status, 404);
    EXPECT_EQ(std::get<HttpResponse>(outcome).body, "[1,2]");
    EXPECT_EQ(service.requests(), std::vector<std::string>{
                                      "GET /primary/items/15.1?macUUID=U accept=*/* appkey=valid"});
}

TEST_F(CurlHttpClientTest, FailuresAreSortedForTheCaller) {
    // Its reply comes long after the second without progress that the client waits at most.
    service.reply("slow", "[]", 200, testing::patience);
    // Points at another bundle path, so the service's certificate does not verify.
    CurlHttpClient untrusting(mac.onHost("/etc/ssl/none.pem"));
    const struct {
        const char* name;
        CurlHttpClient& client;
        std::string url;
        std::chrono::milliseconds idle;
        TransportFailure failure;
    } cases[] = {
        {"a certificate the Mac does not trust", untrusting, service.baseURL("primary"),
         testing::patience, TransportFailure::Other},
        {"nobody listening", trusting, "https://127.0.0.1:1/", testing::patience,
         TransportFailure::Other},
        {"plain HTTP, which would bare the key", trusting,
         "http://127.0.0.1:" + std::to_string(service.port()) + "/primary/", testing::patience,
         TransportFailure::Other},
        {"no progress within the idle time", trusting, service.baseURL("slow") + "items/15.1",
         1000ms, TransportFailure::TimedOut},
    };
    // Only the slow case is TimedOut: no progress for 1000ms against a reply held back for the
    // whole patience. A failed verification, a refused connection and plain HTTP are all Other,
    // each with a description.
    for (const auto& [name, client, url, idle, failure] : cases) {
        SCOPED_TRACE(name);
        const auto outcome = get(client, url, idle);
        ASSERT_TRUE(std::holds_alternative<TransportError>(outcome));
        EXPECT_EQ(std::get<TransportError>(outcome).failure, failure);
        EXPECT_FALSE(std::get<TransportError>(outcome).description.empty());
    }
}

// The requests carry the service's key: a redirect may move them on their host only, and a loop
// of them ends soon.
TEST_F(CurlHttpClientTest, RedirectsAreFollowedOnTheSameHostOnlyAndFiveAtMost) {
    // Followed: a relative or absolute location with the same scheme, host and port. Refused after
    // the first request: another host name (even localhost for the same address), another port, or
    // http. A loop makes six requests, the first plus five followed, and then fails.
    const auto port = std::to_string(service.port());
    service.reply("moved", "[]");
    const struct {
        const char* name;
        std::string location;
        std::optional<int> status; // none: a transport error
        std::vector<std::string> requests;
    } cases[] = {
        {"on the same host",
         "/moved/items/15.1",
         200,
         {"GET /primary/items/15.1 accept=*/* appkey=valid",
          "GET /moved/items/15.1 accept=*/* appkey=valid"}},
        {"in the same words, written out",
         "https://127.0.0.1:" + port + "/moved/items/15.1",
         200,
         {"GET /primary/items/15.1 accept=*/* appkey=valid",
          "GET /moved/items/15.1 accept=*/* appkey=valid"}},
        {"to another host name for the same address",
         "https://localhost:" + port + "/moved/items/15.1",
         std::nullopt,
         {"GET /primary/items/15.1 accept=*/* appkey=valid"}},
        {"to another port",
         "https://127.0.0.1:1/moved/items/15.1",
         std::nullopt,
         {"GET /primary/items/15.1 accept=*/* appkey=valid"}},
        {"to plain HTTP",
         "http://127.0.0.1:" + port + "/moved/items/15.1",
         std::nullopt,
         {"GET /primary/items/15.1 accept=*/* appkey=valid"}},
        {"in a loop", "/primary/items/15.1", std::nullopt,
         std::vector<std::string>(6, "GET /primary/items/15.1 accept=*/* appkey=valid")},
    };
    for (const auto& [name, location, status, requests] : cases) {
        SCOPED_TRACE(name);
        const auto log = mac.onHost("/private/var/db/simulated-service/requests.log");
        // The service appends to this log, so removing it lets each case see only its own
        // requests.
        std::filesystem::remove(log);
        service.redirect("primary", location);
        const auto outcome = get(trusting, service.baseURL("primary") + "items/15.1");
        if (status) {
            ASSERT_TRUE(std::holds_alternative<HttpResponse>(outcome));
            EXPECT_EQ(std::get<HttpResponse>(outcome).status, *status);
        } else {
            ASSERT_TRUE(std::holds_alternative<TransportError>(outcome));
            EXPECT_EQ(std::get<TransportError>(outcome).failure, TransportFailure::Other);
        }
        EXPECT_EQ(service.requests(), requests);
    }
}

TEST_F(CurlHttpClientTest, ABodyOverTheLimitIsNotReadFurther) {
    // 3 << 20 is 3145728 bytes, more than the default maxBodyBytes. Reading stops within 64 KiB
    // past that limit, and contentLength still reports the full size from the header.
    const std::string huge(3 << 20, ' ');
    service.reply("primary", huge);
    const auto outcome = get(trusting, service.baseURL("primary") + "items/15.1");
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(outcome));
    const auto& response = std::get<HttpResponse>(outcome);
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.bodyCut);
    EXPECT_GT(response.body->size(), HttpRequest{}.maxBodyBytes);
    EXPECT_LT(response.body->size(), HttpRequest{}.maxBodyBytes + (64 << 10));
    EXPECT_EQ(response.contentLength, huge.size());

    // The same path is answered again with a short body, which is not cut and has a Content-Length
    // of 3.
    service.reply("primary", "[1]");
    const auto small = get(trusting, service.baseURL("primary") + "items/15.1");
    EXPECT_FALSE(std::get<HttpResponse>(small).bodyCut);
    EXPECT_EQ(std::get<HttpResponse>(small).contentLength, 3u);
}

TEST_F(CurlHttpClientTest, ACancelledRequestNeverCompletes) {
    // A reply so late that only the cancelling ends the transfer.
    service.reply("slow", "[]", 200, testing::patience);
    // Atomic because the callback could be called on a thread other than the test's.
    std::atomic<bool> completed = false;
    {
        CurlHttpClient client(mac.onHost("/etc/ssl/cert.pem"));
        auto task = client.get({service.baseURL("slow") + "items/15.1", {}, testing::patience},
                               [&](HttpOutcome) { completed = true; });
        // The reply is held back so long that only this cancel ends the transfer, and leaving the
        // scope then destroys the client.
        task->cancel();
    } // the client waits for its transfers
    EXPECT_FALSE(completed);
}

} // namespace
} // namespace veltrane::platform::simulated
