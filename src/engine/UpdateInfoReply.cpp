#include "engine/UpdateInfoReply.hpp"

#include "support/AsciiCase.hpp"
#include "support/LogText.hpp"
#include "support/Utf8.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace veltrane::engine {
namespace {

constexpr std::string_view tryNextSuffix = " — will try next URL if available";

// ASCII folding is enough here: no other character lower-cases to a letter of "forbidden" alone.
bool mentionsForbidden(std::string_view body) {
    return containsIgnoringAsciiCase(body, "forbidden");
}

std::optional<std::string> textMember(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

// A member as the log shows it: one bounded line.
std::string shownOrNil(const std::optional<std::string>& text) {
    return text ? asOneLogLine(*text) : "nil";
}

void judgeTransportError(const platform::TransportError& error, const std::string& url,
                         ReplyVerdict& verdict) {
    switch (error.failure) {
    case platform::TransportFailure::NotConnected:
    case platform::TransportFailure::TimedOut: {
        const bool notConnected = error.failure == platform::TransportFailure::NotConnected;
        verdict.logLines.push_back(
            std::string("⚠️ Network unavailable (") +
            (notConnected ? "no internet connection" : "request timed out (poor connection)") +
            ") on URL " + url);
        verdict.offline = true;
        return;
    }
    case platform::TransportFailure::Other:
        verdict.logLines.push_back("❌ Network error on URL " + url + ": " +
                                   asOneLogLine(error.description) + std::string(tryNextSuffix));
        verdict.tryNext = true;
        return;
    }
}

// The reply as the log shows it, on one line like every text of the service: what fits, and how
// much there was.
std::string rawResponseLine(const platform::HttpResponse& response, std::string_view shown) {
    auto line = "📄 Raw API response: " + withControlsReplaced(shown);
    if (shown.size() < response.body->size() || response.bodyCut) {
        line +=
            "… (the first " + std::to_string(shown.size()) + " bytes of " +
            std::to_string(response.body->size()) + " received" +
            (response.bodyCut ? ", where reading stopped" : "") +
            (response.contentLength ? "; Content-Length " + std::to_string(*response.contentLength)
                                    : std::string()) +
            ")";
    }
    return line;
}

// A body over the request's limit was not read to its end: it cannot be parsed.
void judgeCutBody(const platform::HttpResponse& response, const std::string& url,
                  ReplyVerdict& verdict) {
    if (const auto shown = shownInLog(*response.body); isValidUtf8(shown)) {
        verdict.logLines.push_back(rawResponseLine(response, shown));
    }
    verdict.logLines.push_back("❌ Cannot parse JSON array from URL " + url +
                               std::string(tryNextSuffix));
    verdict.tryNext = true;
}

void judgeBody(const platform::HttpResponse& response, const std::string& url,
               std::string_view previousRaw, ReplyVerdict& verdict) {
    const auto& body = *response.body;
    if (isValidUtf8(body)) {
        verdict.rawResponse = body;
        verdict.logLines.push_back(rawResponseLine(response, shownInLog(body)));
    }
    if (mentionsForbidden(verdict.rawResponse ? std::string_view(*verdict.rawResponse)
                                              : previousRaw)) {
        verdict.apiMessage = "forbidden";
        verdict.logLines.push_back("🚫 Forbidden response from URL " + url +
                                   " — stopping URL chain");
        return;
    }
    const auto reply = nlohmann::json::parse(body, nullptr, false);
    const bool arrayOfObjects = reply.is_array() && !reply.empty() &&
                                std::ranges::all_of(reply, [](const nlohmann::json& element) {
                                    return element.is_object();
                                });
    if (!arrayOfObjects) {
        verdict.logLines.push_back("❌ Cannot parse JSON array from URL " + url +
                                   std::string(tryNextSuffix));
        verdict.tryNext = true;
        return;
    }
    const auto& first = reply.front();
    const auto version = textMember(first, "version");
    const auto requested = textMember(first, "requested_version_veltran");
    const auto releaseDate = textMember(first, "requested_version_veltran_releasedDate");
    verdict.logLines.push_back("📈 Extracted - latest version: '" + shownOrNil(version) +
                               "' requested version veltran: '" + shownOrNil(requested) +
                               "' release date veltran: '" + shownOrNil(releaseDate) + "'");
    verdict.logLines.push_back(
        "Enforcement date calculations will be based from the release date veltran: '" +
        shownOrNil(releaseDate) + "'");
    if (version && releaseDate) {
        verdict.result = VeltraneAPIResult{*version, *releaseDate};
        verdict.apiMessage = "success";
        verdict.logLines.push_back("✅ API success from URL " + url + "!");
    }
}

} // namespace

ReplyVerdict judgeUpdateInfoReply(const platform::HttpOutcome& outcome, std::size_t position,
                                  std::string_view previousRawResponse) {
    const auto url = std::to_string(position);
    ReplyVerdict verdict;
    if (const auto* error = std::get_if<platform::TransportError>(&outcome)) {
        judgeTransportError(*error, url, verdict);
        return verdict;
    }
    const auto& response = std::get<platform::HttpResponse>(outcome);
    if (!response.body) {
        verdict.logLines.push_back("❌ No data received from URL " + url +
                                   std::string(tryNextSuffix));
        verdict.tryNext = true;
        return verdict;
    }
    if (response.status >= 500) {
        verdict.logLines.push_back("⚠️ Server error " + std::to_string(response.status) +
                                   " from URL " + url + std::string(tryNextSuffix));
        verdict.tryNext = true;
        return verdict;
    }
    if (response.bodyCut) {
        judgeCutBody(response, url, verdict);
        return verdict;
    }
    judgeBody(response, url, previousRawResponse, verdict);
    return verdict;
}

} // namespace veltrane::engine
