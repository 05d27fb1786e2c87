#include "platform/Http.hpp"

#include <curl/curl.h>
#include <memory>

namespace veltrane::platform {

bool isValidUrl(const std::string& text) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
        return false;
    }
    char* host = nullptr;
    const bool hasHost = curl_url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
    curl_free(host);
    return hasHost;
}

} // namespace veltrane::platform
