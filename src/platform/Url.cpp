#include "platform/CurlLibrary.hpp"
#include "platform/Http.hpp"

#include <memory>

namespace veltrane::platform {

bool isValidUrl(const std::string& text) {
    const auto& library = curlLibrary();
    if (!library) {
        return false;
    }
    const auto& curl = *library;
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl.url(), curl.url_cleanup);
    if (!url || curl.url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    char* host = nullptr;
    const bool hasHost = curl.url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
    curl.free(host);
    return hasHost;
}

} // namespace veltrane::platform
