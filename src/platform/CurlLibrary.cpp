#include "platform/CurlLibrary.hpp"

#include <dlfcn.h>

namespace veltrane::platform {
namespace {

// Each function by its name; the first missing one is the error.
class Symbols {
public:
    explicit Symbols(void* library) : library_(library) {}

    template <class Function> void bind(Function& function, const char* name) {
        function = reinterpret_cast<Function>(::dlsym(library_, name));
        if (function == nullptr && missing_.empty()) {
            missing_ = name;
        }
    }
    const std::string& missing() const { return missing_; }

private:
    void* library_;
    std::string missing_;
};

Expected<CurlLibrary> load() {
    // Never unloaded: its functions are used until the process ends.
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return Error{std::string("cannot load libcurl: ") + ::dlerror()};
    }
    Symbols symbols(library);
    CurlLibrary curl{};
    symbols.bind(curl.easy_init, "curl_easy_init");
    symbols.bind(curl.easy_cleanup, "curl_easy_cleanup");
    symbols.bind(curl.easy_setopt, "curl_easy_setopt");
    symbols.bind(curl.easy_perform, "curl_easy_perform");
    symbols.bind(curl.easy_getinfo, "curl_easy_getinfo");
    symbols.bind(curl.easy_strerror, "curl_easy_strerror");
    symbols.bind(curl.slist_append, "curl_slist_append");
    symbols.bind(curl.slist_free_all, "curl_slist_free_all");
    symbols.bind(curl.url, "curl_url");
    symbols.bind(curl.url_cleanup, "curl_url_cleanup");
    symbols.bind(curl.url_set, "curl_url_set");
    symbols.bind(curl.url_get, "curl_url_get");
    symbols.bind(curl.free, "curl_free");
    decltype(&curl_global_init) globalInit = nullptr;
    symbols.bind(globalInit, "curl_global_init");
    if (!symbols.missing().empty()) {
        return Error{"libcurl lacks " + symbols.missing()};
    }
    if (const auto code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        return Error{std::string("libcurl could not start: ") + curl.easy_strerror(code)};
    }
    return curl;
}

} // namespace

const Expected<CurlLibrary>& curlLibrary() {
    static const Expected<CurlLibrary> library = load();
    return library;
}

} // namespace veltrane::platform
