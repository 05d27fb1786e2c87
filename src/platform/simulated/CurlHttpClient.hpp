#pragma once

#include "platform/Http.hpp"

#include <filesystem>
#include <list>
#include <mutex>
#include <thread>

namespace veltrane::platform::simulated {

// HTTPS through libcurl, one thread per request. Certificates are verified against the trusted
// certificates file while it exists, else against the system's.
class CurlHttpClient final : public HttpClient {
public:
    explicit CurlHttpClient(std::filesystem::path trustedCertificates);
    // Cancels what is still under way and waits for its threads.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::unique_ptr<HttpTask> get(HttpRequest request,
                                  std::function<void(HttpOutcome)> completion) override;

private:
    struct Transfer;
    void joinFinished();

    std::filesystem::path trustedCertificates_;
    std::mutex mutex_;
    std::list<std::pair<std::shared_ptr<Transfer>, std::thread>> transfers_;
};

} // namespace veltrane::platform::simulated
