/*
 * Starts a SimulatedService over a made Mac and rewrites the bundle's Deployment.plist to point at
 * it. Replies, feeds and redirects are set by writing files that ServiceFiles names, and requests
 * are read back from its request log. The constructor body runs after both members exist, so the
 * service's base URLs are available when the plist is rewritten.
 */
#include "testkit/ServiceUnderTest.hpp"

#include "plist/Codec.hpp"
#include "testkit/MacUnderTest.hpp"

#include <sstream>
#include <stdexcept>

namespace veltrane::testing {
namespace {

void pointDeploymentAt(const std::filesystem::path& macRoot,
                       const simulated::SimulatedService& service) {
    const auto file = macRoot / "Applications/Veltrane.app/Contents/Resources/Deployment.plist";
    // The whole plist is parsed and written back as XML. Only the three keys below change, and
    // every other key is kept.
    auto deployment = plist::parse(readText(file));
    if (!deployment || !deployment->is<plist::Dictionary>()) {
        throw std::runtime_error("no deployment dictionary in " + file.string());
    }
    auto& keys = *deployment->as<plist::Dictionary>();
    keys.insert_or_assign("PrimaryServiceURL", service.baseURL("primary"));
    keys.insert_or_assign("FallbackServiceURL", service.baseURL("fallback"));
    // For example, baseURL("primary") followed by "appcast.xml".
    keys.insert_or_assign("UpdateFeedURL", service.baseURL("primary") + "appcast.xml");
    writeFile(file, plist::writeXml(*deployment));
}

} // namespace

ServiceUnderTest::ServiceUnderTest(const std::filesystem::path& macRoot)
    : files_(macRoot), service_(macRoot) {
    pointDeploymentAt(macRoot, service_);
}

void ServiceUnderTest::reply(std::string_view name, std::string_view body, int status,
                             std::chrono::milliseconds delay) const {
    std::ostringstream seconds;
    // The delay is written in fractional seconds: 250 ms becomes "0.25".
    seconds << std::chrono::duration<double>(delay).count();
    writeFile(files_.reply(name, "json"), body);
    writeFile(files_.reply(name, "status"), std::to_string(status));
    writeFile(files_.reply(name, "delay"), seconds.str());
}

void ServiceUnderTest::feed(std::string_view name, std::string_view xml) const {
    writeFile(files_.feed(name), xml);
}

void ServiceUnderTest::feedRedirect(std::string_view name, std::string_view location) const {
    writeFile(files_.feedRedirect(name), location);
}

void ServiceUnderTest::redirect(std::string_view name, std::string_view location,
                                int status) const {
    // The reply's empty body and status are written first, then the location file beside them.
    reply(name, "", status);
    writeFile(files_.reply(name, "location"), location);
}

std::vector<std::string> ServiceUnderTest::requests() const {
    // The whole request log is read on each call.
    return splitLines(readText(files_.requestLog()));
}

} // namespace veltrane::testing
