#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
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
    // A longer body is not read further: the reply comes with what has arrived, marked cut.
    std::size_t maxBodyBytes = 1 << 20;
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
    // The body was longer than the request reads; `body` holds what arrived until then.
    bool bodyCut = false;
    std::optional<std::uint64_t> contentLength{}; // as the reply announced it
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
    // another thread, unless the task (never null) is cancelled first. A redirect is followed only
    // to the same scheme, host and port, five at most, since a request may carry a key meant for
    // its host alone; one elsewhere is a transport error.
    virtual std::unique_ptr<HttpTask> get(HttpRequest request,
                                          std::function<void(HttpOutcome)> completion) = 0;
};

// Whether the text is a well-formed absolute address with a scheme and a host.
bool isValidUrl(const std::string& text);

} // namespace veltrane::platform
