/*
 * Asks the update-information service for a version's data, trying a chain of addresses in turn.
 * serviceAddressChain puts the custom address before the deployment's primary and fallback
 * addresses. fetchUpdateInfo builds each request address and asks it through ask, stopping at the
 * first result or at a reply that ends the chain. ask sends the request, waits under a hard limit
 * and passes the reply, with the previous raw body, to judgeUpdateInfoReply.
 */
#include "engine/UpdateInfoClient.hpp"

#include "platform/HttpWait.hpp"
#include "platform/Platform.hpp"
#include "settings/MainSettings.hpp"
#include "support/Trim.hpp"

namespace veltrane::engine {
namespace {

std::optional<std::string> trimmedCustomAddress(const std::optional<std::string>& custom) {
    // An address of only blanks and tabs counts as unset, so it neither leads the chain nor is
    // logged as custom.
    const auto address = custom ? trimmed(*custom, blanksAndTabs) : std::string_view();
    return address.empty() ? std::nullopt : std::optional(std::string(address));
}

} // namespace

std::vector<std::string> serviceAddressChain(const std::optional<std::string>& customEngineURL,
                                             const settings::DeploymentConfiguration& deployment) {
    std::vector<std::string> chain;
    // Unset entries are skipped, so the chain can be empty; fetchUpdateInfo then asks nothing and
    // returns none.
    for (const auto& address : {trimmedCustomAddress(customEngineURL), deployment.primaryServiceURL,
                                deployment.fallbackServiceURL}) {
        if (address) {
            chain.push_back(*address);
        }
    }
    return chain;
}

UpdateInfoClient::UpdateInfoClient(const platform::Platform& mac,
                                   const settings::MainSettings& main,
                                   settings::DeploymentConfiguration deployment,
                                   UpdateServiceTimeouts timeouts)
    : mac_(mac), customEngineURL_(main.customEngineURL), deployment_(std::move(deployment)),
      timeouts_(timeouts) {}

std::optional<VeltraneAPIResult> UpdateInfoClient::fetchUpdateInfo(const std::string& osVersion) {
    // The kept body is cleared for each run, so the forbidden test never reads a body from an
    // earlier run.
    lastRawResponse_.clear();
    if (const auto custom = trimmedCustomAddress(customEngineURL_)) {
        mac_.log.write("ℹ️  customEngineURL is set — will try first: " + *custom);
    }
    const auto chain = serviceAddressChain(customEngineURL_, deployment_);
    // A Mac without a hardware UUID still asks, sending "unknown".
    const auto uuid = mac_.machine.hardwareUUID().value_or("unknown");
    const auto count = chain.size();
    for (std::size_t position = 1; position <= count; ++position) {
        // position counts from 1, matching the "URL n of count" log lines.
        const auto url = chain[position - 1] + "items/" + osVersion + "?macUUID=" + uuid;
        if (!platform::isValidUrl(url)) {
            mac_.log.write("❌ Invalid URL — skipping: " + url);
            continue;
        }
        const auto verdict = ask(url, position);
        // No reply, an offline Mac or a forbidden answer ends the whole chain, and later addresses
        // are not tried.
        if (!verdict || verdict->offline || verdict->apiMessage == "forbidden") {
            return std::nullopt;
        }
        if (verdict->result) {
            if (position > 1) {
                mac_.log.write("ℹ️  Result obtained from fallback URL " +
                               std::to_string(position) + " of " + std::to_string(count));
            }
            return verdict->result;
        }
        // tryNext only chooses whether the fallback line is logged; the loop goes on to the next
        // address either way.
        if (position == count) {
            mac_.log.write("❌ All " + std::to_string(count) +
                           " API URL(s) exhausted — no result obtained");
        } else if (verdict->tryNext) {
            mac_.log.write("↩️  Falling back to next URL...");
        }
    }
    return std::nullopt;
}

std::optional<ReplyVerdict> UpdateInfoClient::ask(const std::string& url, std::size_t position) {
    platform::HttpRequest request{.url = url, .headers = {}, .idleTimeout = timeouts_.idle};
    if (deployment_.serviceAppKey) {
        request.headers.emplace_back("AppKey", *deployment_.serviceAppKey);
    }
    request.headers.emplace_back("Accept", "application/json");

    // reply caps the whole wait for this address, while idle, set on the request, ends a transfer
    // that stops making progress.
    const auto outcome = platform::getAndWait(mac_.http, std::move(request), timeouts_.reply);
    if (!outcome) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeouts_.reply);
        mac_.log.write("⚠️ Semaphore timed out (no response within " +
                       std::to_string(seconds.count()) + "s) on URL " + std::to_string(position));
        return std::nullopt;
    }
    // The judge sees the body kept from an earlier address, and that kept body is replaced only
    // when this reply carries one.
    auto verdict = judgeUpdateInfoReply(*outcome, position, lastRawResponse_);
    for (const auto& line : verdict.logLines) {
        mac_.log.write(line);
    }
    if (verdict.rawResponse) {
        lastRawResponse_ = *verdict.rawResponse;
    }
    return verdict;
}

} // namespace veltrane::engine
