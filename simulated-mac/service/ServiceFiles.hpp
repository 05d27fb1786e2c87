#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace veltrane::simulated {

// Where the simulated service of a Mac root R keeps its material, its replies and its record of
// requests: all in R/private/var/db/simulated-service/.
class ServiceFiles {
public:
    explicit ServiceFiles(const std::filesystem::path& macRoot)
        : folder_(macRoot / "private/var/db/simulated-service") {}

    std::filesystem::path certificate() const { return folder_ / "server.pem"; }
    std::filesystem::path privateKey() const { return folder_ / "server.key"; }
    std::filesystem::path appKey() const { return folder_ / "app-key"; }
    std::filesystem::path requestLog() const { return folder_ / "requests.log"; }
    // replies/<name>.<kind>, where kind is "json" (the body), "status", "delay" (in seconds) or
    // "location" (a redirect's target).
    std::filesystem::path reply(std::string_view name, std::string_view kind) const {
        return folder_ / "replies" / (std::string(name) + "." + std::string(kind));
    }

    // feeds/<name>.xml: the application's update feed served as <name>/appcast.xml.
    std::filesystem::path feed(std::string_view name) const {
        return folder_ / "feeds" / (std::string(name) + ".xml");
    }
    // feeds/<name>.location: when it exists, <name>/appcast.xml answers a redirect to its text.
    std::filesystem::path feedRedirect(std::string_view name) const {
        return folder_ / "feeds" / (std::string(name) + ".location");
    }

private:
    std::filesystem::path folder_;
};

} // namespace veltrane::simulated
