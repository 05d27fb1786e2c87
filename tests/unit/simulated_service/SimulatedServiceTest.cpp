/*
 * Exercises the simulated HTTPS service that tests run against a simulated Mac. The service points
 * the Mac's deployment file at itself and serves stored replies under /name/items/ paths to
 * requests that carry the right app key. It records each request, and only a client that uses the
 * CA bundle inside the simulated Mac trusts it. The fixture starts a Mac, starts the service on
 * that Mac's root, and reads the app key from the resulting deployment. TrustingClient then talks
 * to the service the way the Mac's programs would.
 */
#include "plist/Codec.hpp"
#include "testkit/MacUnderTest.hpp"
#include "testkit/ServiceUnderTest.hpp"
#include "testkit/TemporaryFolder.hpp"
#include "testkit/WaitUntil.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <optional>

namespace veltrane::testing {
namespace {

using namespace std::chrono_literals;

// The body of each 403 reply, whether the key is wrong or absent.
const std::string forbidden = R"({"message":"Forbidden"})";

// Reads the deployment dictionary carried by the app bundle on the simulated Mac, as the service
// has left it.
plist::Dictionary deployment(const MacUnderTest& mac) {
    const auto file =
        plist::parse(*mac.file("/Applications/Veltrane.app/Contents/Resources/Deployment.plist"));
    return *file->as<plist::Dictionary>();
}

// A client that trusts what the Mac's programs trust, and checks the server's certificate.
class TrustingClient : public httplib::SSLClient {
public:
    // Uses the CA bundle inside the simulated Mac's root rather than the host's, which is what
    // lets it verify the service's certificate.
    TrustingClient(const MacUnderTest& mac, const ServiceUnderTest& service)
        : SSLClient("127.0.0.1", service.port()) {
        set_ca_cert_path(mac.onHost("/etc/ssl/cert.pem").c_str());
        enable_server_certificate_verification(true);
        // Sends targets byte for byte, so percent escapes and '+' in a query reach the service as
        // written; the recording test depends on this.
        set_url_encode(false);
    }
};

class SimulatedServiceTest : public ::testing::Test {
protected:
    // Members initialize in declaration order. The Mac must exist before the service starts on its
    // root, and the key is read only after the service has pointed the deployment at itself.
    MacUnderTest mac;
    ServiceUnderTest service{mac.root()};
    std::string appKey = plist::valueOf<std::string>(deployment(mac), "ServiceAppKey").value();
};

TEST_F(SimulatedServiceTest, PointsTheDeploymentAtItselfKeepingTheOtherKeys) {
    const auto keys = deployment(mac);
    EXPECT_EQ(plist::valueOf<std::string>(keys, "PrimaryServiceURL"), service.baseURL("primary"));
    EXPECT_EQ(plist::valueOf<std::string>(keys, "FallbackServiceURL"), service.baseURL("fallback"));
    EXPECT_EQ(service.baseURL("primary"),
              "https://127.0.0.1:" + std::to_string(service.port()) + "/primary/");
    // The bundle as built is the reference for keys the service should leave alone;
    // ArchivePassword stands for them.
    const auto built = plist::parse(
        readText(std::string(VELTRANE_BUNDLE_DIR) + "/Contents/Resources/Deployment.plist"));
    EXPECT_EQ(plist::valueOf<std::string>(keys, "ArchivePassword"),
              plist::valueOf<std::string>(*built->as<plist::Dictionary>(), "ArchivePassword"));
}

TEST_F(SimulatedServiceTest, AnswersFromTheReplyFilesOfTheNameToTheRightKeyOnly) {
    const std::string notUtf8 = "[{\"version\":\"15.2\xff\"}]";
    // The primary reply is not valid UTF-8, to show the body is passed through as bytes rather
    // than re-encoded as text.
    service.reply("primary", notUtf8);
    service.reply("fallback", "", 503);
    struct Case {
        const char* name;
        std::string target;
        std::optional<std::string> key;
        int status;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"the primary's bytes verbatim", "/primary/items/15.1?macUUID=X", appKey, 200, notUtf8},
        {"the fallback's own status and empty body", "/fallback/items/15.1", appKey, 503, ""},
        {"a wrong key is refused before the files", "/primary/items/15.1", "nope", 403, forbidden},
        {"a missing key is refused", "/primary/items/15.1", std::nullopt, 403, forbidden},
        {"a name without a reply", "/other/items/15.1", appKey, 404, "Not Found"},
        {"a path outside items", "/primary/15.1", appKey, 404, "Not Found"},
    };
    TrustingClient client(mac, service);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        httplib::Headers headers;
        if (row.key) {
            headers.emplace("AppKey", *row.key);
        }
        const auto result = client.Get(row.target, headers);
        ASSERT_TRUE(result) << httplib::to_string(result.error());
        EXPECT_EQ(result->status, row.status);
        EXPECT_EQ(result->body, row.body);
        // 404s carry a 'Not Found' body and are not held to the JSON content type.
        if (row.status != 404) {
            EXPECT_EQ(result->get_header_value("Content-Type"), "application/json");
        }
    }
}

TEST_F(SimulatedServiceTest, RecordsEachRequestAsSentWithoutTheKey) {
    service.reply("primary", "[]");
    TrustingClient client(mac, service);
    ASSERT_TRUE(client.Get("/primary/items/15.1?macUUID=5A1D%2F0C+x&b=%C3%A9",
                           {{"AppKey", appKey}, {"Accept", "application/json"}}));
    ASSERT_TRUE(client.Get("/fallback/items/15.0", {{"AppKey", "nope"}, {"Accept", "text/html"}}));
    ASSERT_TRUE(client.Get("/primary/items/15.0", {{"Accept", "*/*"}}));
    // The log never holds the key itself, only whether it was valid, wrong or missing. Header
    // names appear lower-cased, and the query stays percent-encoded exactly as sent.
    EXPECT_EQ(service.requests(),
              (std::vector<std::string>{
                  "GET /primary/items/15.1?macUUID=5A1D%2F0C+x&b=%C3%A9 accept=application/json "
                  "appkey=valid",
                  "GET /fallback/items/15.0 accept=text/html appkey=wrong",
                  "GET /primary/items/15.0 accept=*/* appkey=missing",
              }));
}

// The service's certificate chains only to the Mac's own CA, so the host's default trust store
// rejects it during the handshake and no request is ever recorded.
TEST_F(SimulatedServiceTest, IsNotTrustedByAClientWithTheSystemsCertificates) {
    httplib::SSLClient client("127.0.0.1", service.port());
    client.enable_server_certificate_verification(true);
    const auto result = client.Get("/primary/items/15.1", {{"AppKey", appKey}});
    EXPECT_EQ(result.error(), httplib::Error::SSLServerVerification);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(SimulatedServiceTest, RefusesToStartOnATakenPortOrWithoutItsCertificate) {
    // A second service on the first one's port must fail rather than share it. An empty folder
    // lacks the certificate the service needs.
    EXPECT_THROW(simulated::SimulatedService(mac.root(), service.port()), std::runtime_error);
    const TemporaryFolder bare;
    EXPECT_THROW(simulated::SimulatedService{bare.path()}, std::runtime_error);
}

TEST_F(SimulatedServiceTest, RemakingTheMacKeepsItsCertificates) {
    const auto material = [this] {
        return std::vector{*mac.file("/etc/ssl/cert.pem"),
                           *mac.file("/private/var/db/simulated-service/server.pem"),
                           *mac.file("/private/var/db/simulated-service/server.key")};
    };
    // The CA bundle and the server's certificate and key are compared byte for byte across a
    // remake.
    const auto before = material();
    mac.remake();
    EXPECT_EQ(material(), before);
}

TEST(SimulatedServiceDelay, HoldsTheReplyBackButNeverItsOwnStop) {
    MacUnderTest mac;
    // Held in an optional so the test can destroy the service at a moment of its choosing and time
    // how long that takes.
    std::optional<ServiceUnderTest> service(std::in_place, mac.root());
    const auto appKey = plist::valueOf<std::string>(deployment(mac), "ServiceAppKey").value();
    // A stop that waited for the reply would outlast the patience of the test.
    service->reply("primary", "[]", 200, 2 * patience);
    TrustingClient client(mac, *service);
    // The reply is held back for twice the patience, so a 300 ms read timeout gives up first with
    // a read error while the service is still in its delay.
    client.set_read_timeout(300ms);
    EXPECT_EQ(client.Get("/primary/items/15.1", {{"AppKey", appKey}}).error(),
              httplib::Error::Read);
    const auto stopping = std::chrono::steady_clock::now();
    service.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, patience);
}

} // namespace
} // namespace veltrane::testing
