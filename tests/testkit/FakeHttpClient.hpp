#pragma once

#include "platform/Http.hpp"

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace veltrane::testing {

// Answers each request from a table of address prefixes, on a thread of its own as a real client
// does. An address that no prefix matches never gets an answer.
class FakeHttpClient final : public platform::HttpClient {
public:
    ~FakeHttpClient() override;

    // Requests whose address starts with `prefix` (the longest matching prefix wins) end so.
    void answer(std::string prefix, platform::HttpOutcome outcome);

    std::vector<platform::HttpRequest> requests() const;
    int cancelled() const;

    std::unique_ptr<platform::HttpTask>
    get(platform::HttpRequest request,
        std::function<void(platform::HttpOutcome)> completion) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, platform::HttpOutcome> answers_;
    std::vector<platform::HttpRequest> requests_;
    int cancelled_ = 0;
    std::vector<std::thread> replies_;
};

// A reply with a body, and the body-less and transport outcomes, for tables of cases.
platform::HttpOutcome reply(int status, std::string body);
platform::HttpOutcome notConnected();
platform::HttpOutcome timedOut();
platform::HttpOutcome transportError(std::string description);

} // namespace veltrane::testing
