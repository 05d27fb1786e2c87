#pragma once

#include "service/ServiceFiles.hpp"
#include "service/SimulatedService.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::testing {

// The update-information service of a simulated Mac, running for one test, with the bundle's
// Deployment.plist pointed at it: its primary service is served as "primary", its fallback as
// "fallback", and the update feed as "primary/appcast.xml". The service stops with this object.
class ServiceUnderTest {
public:
    // macRoot: the root of a Mac made by the project's command (a MacUnderTest's root()).
    explicit ServiceUnderTest(const std::filesystem::path& macRoot);

    // What the service answers under `name` from now on: `body` with `status`, after `delay`.
    void reply(std::string_view name, std::string_view body, int status = 200,
               std::chrono::milliseconds delay = {}) const;
    // The application's update feed served as <name>/appcast.xml from now on.
    void feed(std::string_view name, std::string_view xml) const;
    // <name>/appcast.xml answers a redirect to `location` from now on.
    void feedRedirect(std::string_view name, std::string_view location) const;
    // What the service answers under `name` from now on: a redirect to `location`.
    void redirect(std::string_view name, std::string_view location, int status = 302) const;
    std::string baseURL(std::string_view name) const { return service_.baseURL(name); }
    std::uint16_t port() const { return service_.port(); }
    // The requests so far, one line each:
    // "<method> <target as sent> accept=<Accept header or -> appkey=<valid|wrong|missing>".
    std::vector<std::string> requests() const;

private:
    simulated::ServiceFiles files_;
    simulated::SimulatedService service_;
};

} // namespace veltrane::testing
