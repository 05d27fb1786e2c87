#include "platform/simulated/CurlHttpClient.hpp"

#include "platform/CurlLibrary.hpp"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>

namespace veltrane::platform::simulated {
namespace {

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// The body as it arrives, up to the request's limit: the piece that crosses it is kept, and the
// transfer ends there.
struct Body {
    std::string text;
    std::size_t limit = 0;
    bool cut = false;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* into) {
    auto& body = *static_cast<Body*>(into);
    body.text.append(data, size * count);
    if (body.text.size() > body.limit) {
        body.cut = true;
        return 0;
    }
    return size * count;
}

// Whether two addresses share scheme, host and port (the scheme's own when none is written).
bool sameOrigin(const std::string& from, const std::string& to) {
    // Only called during a transfer, so libcurl is loaded.
    const auto& curl = *curlLibrary();
    const auto part = [&curl](const std::string& url, CURLUPart which) {
        const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl.url(),
                                                                         curl.url_cleanup);
        char* text = nullptr;
        if (!parsed || curl.url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
            curl.url_get(parsed.get(), which, &text, CURLU_DEFAULT_PORT) != CURLUE_OK) {
            return std::optional<std::string>();
        }
        std::string value(text);
        curl.free(text);
        std::ranges::transform(value, value.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return std::optional(value);
    };
    for (const auto which : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
        const auto a = part(from, which);
        if (!a || a != part(to, which)) {
            return false;
        }
    }
    return true;
}

// Watches the reply headers for a redirect that leaves the request's origin and ends the
// transfer before libcurl follows it.
struct RedirectPolicy {
    CURL* handle = nullptr;
    std::string origin;
    long status = 0;
    std::optional<std::string> refused;
};

std::size_t watchHeader(char* data, std::size_t size, std::size_t count, void* into) {
    auto& policy = *static_cast<RedirectPolicy*>(into);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        const auto code = line.find(' ');
        policy.status = code == std::string_view::npos ? 0 : std::atol(line.data() + code + 1);
        return line.size();
    }
    constexpr std::string_view location = "location:";
    if (policy.status < 300 || policy.status > 399 || line.size() < location.size() ||
        !std::equal(location.begin(), location.end(), line.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        })) {
        return line.size();
    }
    auto target = std::string(line.substr(location.size()));
    target.erase(0, target.find_first_not_of(" \t"));
    target.erase(target.find_last_not_of(" \t\r\n") + 1);
    // Relative to the address just asked.
    const auto& curl = *curlLibrary();
    char* current = nullptr;
    curl.easy_getinfo(policy.handle, CURLINFO_EFFECTIVE_URL, &current);
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> resolved(curl.url(),
                                                                       curl.url_cleanup);
    char* absolute = nullptr;
    if (resolved && current != nullptr &&
        curl.url_set(resolved.get(), CURLUPART_URL, current, 0) == CURLUE_OK &&
        curl.url_set(resolved.get(), CURLUPART_URL, target.c_str(), 0) == CURLUE_OK &&
        curl.url_get(resolved.get(), CURLUPART_URL, &absolute, 0) == CURLUE_OK) {
        target = absolute;
    }
    curl.free(absolute);
    if (sameOrigin(policy.origin, target)) {
        return line.size();
    }
    // The target is the server's text: it is not repeated where the refusal is shown or logged.
    policy.refused = "a redirect that leaves " + policy.origin + " was refused";
    return 0;
}

TransportFailure failureOf(CURLcode code, long osErrno) {
    if (code == CURLE_OPERATION_TIMEDOUT) {
        return TransportFailure::TimedOut;
    }
    if (code == CURLE_COULDNT_CONNECT && (osErrno == ENETUNREACH || osErrno == ENETDOWN)) {
        return TransportFailure::NotConnected;
    }
    return TransportFailure::Other;
}

} // namespace

struct CurlHttpClient::Transfer final : HttpTask {
    std::atomic<bool> cancelled = false;
    std::atomic<bool> finished = false;

    void cancel() override { cancelled = true; }

    static int progress(void* transfer, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(transfer)->cancelled ? 1 : 0;
    }
};

namespace {

// The task handed out shares the transfer with the thread that runs it.
class TaskHandle final : public HttpTask {
public:
    explicit TaskHandle(std::shared_ptr<HttpTask> transfer) : transfer_(std::move(transfer)) {}
    void cancel() override { transfer_->cancel(); }

private:
    std::shared_ptr<HttpTask> transfer_;
};

} // namespace

CurlHttpClient::CurlHttpClient(std::filesystem::path trustedCertificates)
    : trustedCertificates_(std::move(trustedCertificates)) {}

CurlHttpClient::~CurlHttpClient() {
    const std::lock_guard lock(mutex_);
    for (auto& [transfer, thread] : transfers_) {
        transfer->cancel();
        thread.join();
    }
}

void CurlHttpClient::joinFinished() {
    std::erase_if(transfers_, [](auto& entry) {
        if (!entry.first->finished) {
            return false;
        }
        entry.second.join();
        return true;
    });
}

std::unique_ptr<HttpTask> CurlHttpClient::get(HttpRequest request,
                                              std::function<void(HttpOutcome)> completion) {
    auto transfer = std::make_shared<Transfer>();
    auto run = [transfer, request = std::move(request), completion = std::move(completion),
                certificates = trustedCertificates_] {
        const auto& library = curlLibrary();
        if (!library) {
            completion(TransportError{TransportFailure::Other, library.error().message});
            transfer->finished = true;
            return;
        }
        const auto& curl = *library;
        const Easy easy(curl.easy_init(), curl.easy_cleanup);
        if (!easy) {
            completion(
                TransportError{TransportFailure::Other, "libcurl could not start a transfer"});
            transfer->finished = true;
            return;
        }
        Headers headers(nullptr, curl.slist_free_all);
        for (const auto& [name, value] : request.headers) {
            headers.reset(curl.slist_append(headers.release(), (name + ": " + value).c_str()));
        }
        Body body{.text = {}, .limit = request.maxBodyBytes, .cut = false};
        RedirectPolicy redirects{easy.get(), request.url, 0, std::nullopt};
        char message[CURL_ERROR_SIZE] = {};
        const auto idleSeconds = static_cast<long>((request.idleTimeout.count() + 999) / 1000);
        CURL* handle = easy.get();
        curl.easy_setopt(handle, CURLOPT_URL, request.url.c_str());
        // The requests carry the service's key: never in the clear, not even after a redirect.
        curl.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
        curl.easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
        curl.easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
        curl.easy_setopt(handle, CURLOPT_HEADERFUNCTION, watchHeader);
        curl.easy_setopt(handle, CURLOPT_HEADERDATA, &redirects);
        curl.easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
        curl.easy_setopt(handle, CURLOPT_WRITEFUNCTION, appendBody);
        curl.easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        curl.easy_setopt(handle, CURLOPT_ERRORBUFFER, message);
        curl.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
        curl.easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(request.idleTimeout.count()));
        curl.easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl.easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, idleSeconds);
        curl.easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl.easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
        curl.easy_setopt(handle, CURLOPT_XFERINFODATA, transfer.get());
        std::error_code missing;
        if (std::filesystem::exists(certificates, missing)) {
            curl.easy_setopt(handle, CURLOPT_CAINFO, certificates.c_str());
        }
        const CURLcode code = curl.easy_perform(handle);
        if (!transfer->cancelled) {
            if (redirects.refused) {
                completion(TransportError{TransportFailure::Other, *redirects.refused});
            } else if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && body.cut)) {
                long status = 0;
                curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
                curl_off_t announced = -1;
                curl.easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
                completion(HttpResponse{
                    .status = static_cast<int>(status),
                    .body = std::move(body.text),
                    .bodyCut = body.cut,
                    .contentLength = announced >= 0
                                         ? std::optional(static_cast<std::uint64_t>(announced))
                                         : std::nullopt});
            } else {
                long osErrno = 0;
                curl.easy_getinfo(handle, CURLINFO_OS_ERRNO, &osErrno);
                completion(TransportError{failureOf(code, osErrno),
                                          *message ? message : curl.easy_strerror(code)});
            }
        }
        transfer->finished = true;
    };
    const std::lock_guard lock(mutex_);
    joinFinished();
    transfers_.emplace_back(transfer, std::thread(std::move(run)));
    return std::make_unique<TaskHandle>(transfer);
}

} // namespace veltrane::platform::simulated
