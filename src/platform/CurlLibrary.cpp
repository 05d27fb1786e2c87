#include "platform/CurlLibrary.hpp"

#include "support/LoadedLibrary.hpp"

namespace veltrane::platform {
namespace {

Expected<CurlLibrary> load() {
    decltype(&curl_global_init) globalInit = nullptr;
    auto loaded =
        loadFunctions<CurlLibrary>("libcurl.so.4", [&](LoadedLibrary& library, CurlLibrary& curl) {
            library.bind(curl.easy_init, "curl_easy_init");
            library.bind(curl.easy_cleanup, "curl_easy_cleanup");
            library.bind(curl.easy_setopt, "curl_easy_setopt");
            library.bind(curl.easy_perform, "curl_easy_perform");
            library.bind(curl.easy_getinfo, "curl_easy_getinfo");
            library.bind(curl.easy_strerror, "curl_easy_strerror");
            library.bind(curl.slist_append, "curl_slist_append");
            library.bind(curl.slist_free_all, "curl_slist_free_all");
            library.bind(curl.url, "curl_url");
            library.bind(curl.url_cleanup, "curl_url_cleanup");
            library.bind(curl.url_set, "curl_url_set");
            library.bind(curl.url_get, "curl_url_get");
            library.bind(curl.free, "curl_free");
            library.bind(globalInit, "curl_global_init");
        });
    if (!loaded) {
        return loaded;
    }
    if (const auto code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        return Error{std::string("libcurl could not start: ") + loaded->easy_strerror(code)};
    }
    return loaded;
}

} // namespace

const Expected<CurlLibrary>& curlLibrary() {
    // Never destroyed: a transfer's thread may still run while the process ends.
    static const auto* const library = new Expected<CurlLibrary>(load());
    return *library;
}

} // namespace veltrane::platform
