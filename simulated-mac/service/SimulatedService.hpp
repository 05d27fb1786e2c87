#pragma once

#include "service/ServiceFiles.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace veltrane::simulated {

// The update-information service of a simulated Mac: HTTPS on 127.0.0.1 with the certificate in
// the Mac's ServiceFiles. It answers GET /<name>/items/<anything> carrying the Mac's application
// key in AppKey from the reply files of <name>, and records every request in the request log.
class SimulatedService {
public:
    // Returns once it listens (port 0: on any free port), serving on a thread of its own. Throws
    // std::runtime_error when the certificate, its key or the port cannot be had.
    explicit SimulatedService(std::filesystem::path macRoot, std::uint16_t port = 0);
    // Stops at once, cutting short the delays of replies under way.
    ~SimulatedService();
    SimulatedService(const SimulatedService&) = delete;
    SimulatedService& operator=(const SimulatedService&) = delete;

    std::uint16_t port() const { return port_; }
    // "https://127.0.0.1:<port>/<name>/", the base address the replies of `name` are served under.
    std::string baseURL(std::string_view name) const;

private:
    void answer(const httplib::Request& request, httplib::Response& response);
    void record(const httplib::Request& request, std::string_view keyCheck);
    void pause(std::chrono::milliseconds delay);

    ServiceFiles files_;
    std::string appKey_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::uint16_t port_ = 0;
    std::mutex mutex_; // guards stopping_ and the request log
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace veltrane::simulated
