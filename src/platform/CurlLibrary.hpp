#pragma once

#include "support/Expected.hpp"

#include <curl/curl.h>

namespace veltrane::platform {

// The libcurl functions the program calls. libcurl and the many libraries it pulls in are loaded
// when the first address is checked or the first request is made, so that a command that makes
// none starts without them.
struct CurlLibrary {
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
    decltype(&curl_url) url;
    decltype(&curl_url_cleanup) url_cleanup;
    decltype(&curl_url_set) url_set;
    decltype(&curl_url_get) url_get;
    decltype(&curl_free) free;
};

// libcurl, loaded and initialised on the first call, from any thread; the same answer after that.
const Expected<CurlLibrary>& curlLibrary();

} // namespace veltrane::platform
