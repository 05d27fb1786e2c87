#include "platform/simulated/CurlHttpClient.hpp"

#include "testkit/MacUnderTest.hpp"
#include "testkit/ServiceUnderTest.hpp"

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
    // The outcome of one GET, waited for.
    HttpOutcome get(CurlHttpClient& client, std::string url,
                    std::chrono::milliseconds idle = 20'000ms) {
        std::promise<HttpOutcome> outcome;
        auto task = client.get({std::move(url), {{"AppKey", appKey}}, idle},
                               [&](HttpOutcome answer) { outcome.set_value(std::move(answer)); });
        return outcome.get_future().get();
    }

    MacUnderTest mac;
    ServiceUnderTest service{mac.root()};
    CurlHttpClient trusting{mac.onHost("/etc/ssl/cert.pem")};
};

TEST_F(CurlHttpClientTest, RepliesComeOverVerifiedHttps) {
    service.reply("primary", "[1,2]", 404);
    const auto outcome = get(trusting, service.baseURL("primary") + "items/15.1?macUUID=U");
    ASSERT_TRUE(std::holds_alternative<HttpResponse>(outcome));
    EXPECT_EQ(std::get<HttpResponse>(outcome).status, 404);
    EXPECT_EQ(std::get<HttpResponse>(outcome).body, "[1,2]");
    EXPECT_EQ(service.requests(), std::vector<std::string>{
                                      "GET /primary/items/15.1?macUUID=U accept=*/* appkey=valid"});
}

TEST_F(CurlHttpClientTest, FailuresAreSortedForTheCaller) {
    service.reply("slow", "[]", 200, 3000ms);
    CurlHttpClient untrusting(mac.onHost("/etc/ssl/none.pem"));
    const struct {
        const char* name;
        CurlHttpClient& client;
        std::string url;
        std::chrono::milliseconds idle;
        TransportFailure failure;
    } cases[] = {
        {"a certificate the Mac does not trust", untrusting, service.baseURL("primary"), 20'000ms,
         TransportFailure::Other},
        {"nobody listening", trusting, "https://127.0.0.1:1/", 20'000ms, TransportFailure::Other},
        {"plain HTTP, which would bare the key", trusting,
         "http://127.0.0.1:" + std::to_string(service.port()) + "/primary/", 20'000ms,
         TransportFailure::Other},
        {"no progress within the idle time", trusting, service.baseURL("slow") + "items/15.1",
         1000ms, TransportFailure::TimedOut},
    };
    for (const auto& [name, client, url, idle, failure] : cases) {
        SCOPED_TRACE(name);
        const auto outcome = get(client, url, idle);
        ASSERT_TRUE(std::holds_alternative<TransportError>(outcome));
        EXPECT_EQ(std::get<TransportError>(outcome).failure, failure);
        EXPECT_FALSE(std::get<TransportError>(outcome).description.empty());
    }
}

TEST_F(CurlHttpClientTest, ACancelledRequestNeverCompletes) {
    service.reply("slow", "[]", 200, 1000ms);
    std::atomic<bool> completed = false;
    {
        CurlHttpClient client(mac.onHost("/etc/ssl/cert.pem"));
        auto task = client.get({service.baseURL("slow") + "items/15.1", {}, 20'000ms},
                               [&](HttpOutcome) { completed = true; });
        task->cancel();
    } // the client waits for its transfers
    EXPECT_FALSE(completed);
}

} // namespace
} // namespace veltrane::platform::simulated
