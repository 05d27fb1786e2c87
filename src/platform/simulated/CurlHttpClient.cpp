#include "platform/simulated/CurlHttpClient.hpp"

#include "platform/CurlLibrary.hpp"

#include <atomic>
#include <cerrno>

namespace veltrane::platform::simulated {
namespace {

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Headers = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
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
        std::string body;
        char message[CURL_ERROR_SIZE] = {};
        const auto idleSeconds = static_cast<long>((request.idleTimeout.count() + 999) / 1000);
        CURL* handle = easy.get();
        curl.easy_setopt(handle, CURLOPT_URL, request.url.c_str());
        // The requests carry the service's key: never in the clear, not even after a redirect.
        curl.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
        curl.easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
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
            if (code == CURLE_OK) {
                long status = 0;
                curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
                completion(HttpResponse{static_cast<int>(status), std::move(body)});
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
