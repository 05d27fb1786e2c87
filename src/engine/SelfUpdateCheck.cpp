#include "engine/SelfUpdateCheck.hpp"

#include "platform/HttpWait.hpp"
#include "settings/BundleInfo.hpp"
#include "settings/DeploymentConfiguration.hpp"

namespace veltrane::engine {
namespace {

using Outcome = SelfUpdateResult::Outcome;

// The feed's text, or why there is none.
Expected<std::string> fetchFeed(const platform::Platform& mac, const std::string& url,
                                const SelfUpdateTimeouts& timeouts) {
    if (!url.starts_with("https://") || !platform::isValidUrl(url)) {
        return Error{"the update feed's address is not a valid HTTPS address"};
    }
    platform::HttpRequest request{
        .url = url,
        .headers = {{"Accept", "application/rss+xml, application/xml"}},
        .idleTimeout = timeouts.idle,
    };
    const auto outcome = platform::getAndWait(mac.http, std::move(request), timeouts.reply);
    if (!outcome) {
        return Error{"the update feed did not answer in time"};
    }
    if (const auto* failure = std::get_if<platform::TransportError>(&*outcome)) {
        return Error{"the update feed cannot be reached: " + failure->description};
    }
    const auto& response = std::get<platform::HttpResponse>(*outcome);
    if (response.status != 200) {
        return Error{"the update feed answered with HTTP status " +
                     std::to_string(response.status)};
    }
    return response.body.value_or("");
}

SelfUpdateResult decide(const platform::Platform& mac, const std::string& feed,
                        const std::string& current, const std::string& build) {
    const auto items = parseUpdateFeed(feed);
    if (!items) {
        return {Outcome::failed, current, std::nullopt, items.error().message};
    }
    const auto system = mac.machine.operatingSystemVersion();
    auto newest = newestInstallableItem(*items, system);
    const auto order = newest ? compareVersions(newest->version, build) : std::nullopt;
    if (newest && !order) {
        return {Outcome::failed, current, std::nullopt,
                "the bundle's version " + build + " is not a version number"};
    }
    if (!newest || *order != std::strong_ordering::greater) {
        return {Outcome::upToDate, current, std::nullopt, {}};
    }
    return {Outcome::updateAvailable, current, std::move(newest), {}};
}

void logResult(const platform::Platform& mac, const SelfUpdateResult& result,
               const std::string& build) {
    switch (result.outcome) {
    case Outcome::notConfigured:
        mac.log.write("ℹ️  No update feed is configured — Veltrane update check skipped");
        break;
    case Outcome::upToDate:
        mac.log.write("✅ Veltrane " + result.currentVersion + " (" + build + ") is up to date");
        break;
    case Outcome::updateAvailable:
        mac.log.write("ℹ️  Veltrane " + result.update->shortVersionString + " (" +
                      result.update->version + ") is available: " + result.update->downloadLink);
        break;
    case Outcome::failed:
        mac.log.write("❌ Veltrane update check failed: " + result.failure);
        break;
    }
}

} // namespace

SelfUpdateResult checkForSelfUpdate(const platform::Platform& mac, SelfUpdateTimeouts timeouts) {
    const auto bundle = mac.paths.bundle();
    const auto current = settings::bundleInfoText(mac, bundle, "CFBundleShortVersionString");
    const auto build = settings::bundleInfoText(mac, bundle, "CFBundleVersion").value_or("");
    SelfUpdateResult result{Outcome::notConfigured, current.value_or(""), std::nullopt, {}};
    if (const auto url = settings::readDeploymentConfiguration(mac).updateFeedURL) {
        mac.log.write("ℹ️  Checking for Veltrane updates at " + *url);
        const auto feed = fetchFeed(mac, *url, timeouts);
        result = feed ? decide(mac, *feed, result.currentVersion, build)
                      : SelfUpdateResult{Outcome::failed, result.currentVersion, std::nullopt,
                                         feed.error().message};
    }
    logResult(mac, result, build);
    return result;
}

} // namespace veltrane::engine
