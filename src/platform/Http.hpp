#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace veltrane::platform {

struct HttpRequest {
    std::string url; // a valid address (see isValidUrl); only HTTPS is ever sent
    std::vector<std::pair<std::string, std::string>> headers;
    // A request that makes no progress for this long ends as TimedOut.
    std::chrono::milliseconds idleTimeout{20'000};
};

enum class TransportFailure {
    NotConnected, // the Mac has no network
    TimedOut,
    Other,
};

struct TransportError {
    TransportFailure failure = TransportFailure::Other;
    std::string description; // for the log, for example "SSL certificate problem: ..."
};

struct HttpResponse {
    int status = 0;
    std::optional<std::string> body; // none when the reply carried no data at all
};

using HttpOutcome = std::variant<TransportError, HttpResponse>;

// A request under way. Cancelling it means its completion is never called.
class HttpTask {
public:
    virtual ~HttpTask() = default;
    virtual void cancel() = 0;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Sends a GET request and returns at once; `completion` is called once with the outcome, on
    // another thread, unless the task (never null) is cancelled first.
    virtual std::unique_ptr<HttpTask> get(HttpRequest request,
                                          std::function<void(HttpOutcome)> completion) = 0;
};

// Whether the text is a well-formed absolute address with a scheme and a host.
bool isValidUrl(const std::string& text);

} // namespace veltrane::platform
