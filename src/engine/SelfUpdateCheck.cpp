/*
 * Checks whether a newer build of the application is offered. checkForSelfUpdate reads the
 * bundle's versions and the deployment's feed address, and fetchFeed downloads the feed within the
 * given limits. decide parses the feed and compares the newest release the running system can take
 * with the bundle's build. resultLine turns the result into one log line, which is written once
 * for every outcome, including a missing address.
 */
#include "engine/SelfUpdateCheck.hpp"

#include "platform/HttpWait.hpp"
#include "platform/Platform.hpp"
#include "settings/BundleInfo.hpp"
#include "settings/DeploymentConfiguration.hpp"
#include "support/LogText.hpp"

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
    // Gives none when the reply limit passes; otherwise it holds either a transport error or a
    // response.
    const auto outcome = platform::getAndWait(mac.http, std::move(request), timeouts.reply);
    if (!outcome) {
        return Error{"the update feed did not answer in time"};
    }
    if (const auto* failure = std::get_if<platform::TransportError>(&*outcome)) {
        return Error{"the update feed cannot be reached: " + failure->description};
    }
    const auto& response = std::get<platform::HttpResponse>(*outcome);
    // Only 200 counts as success; a redirect or any other status fails with its number in the
    // message.
    if (response.status != 200) {
        return Error{"the update feed answered with HTTP status " +
                     std::to_string(response.status)};
    }
    // The rest was not read: what arrived is no whole feed.
    if (response.bodyCut) {
        return Error{"the update feed is larger than 1 MiB"};
    }
    // A response with no body counts as an empty feed, which the parser then refuses.
    return response.body.value_or("");
}

SelfUpdateResult decide(const platform::Platform& mac, const std::string& feed,
                        const std::string& current, const std::string& build) {
    const auto items = parseUpdateFeed(feed);
    if (!items) {
        return {Outcome::failed, current, std::nullopt, items.error().message};
    }
    // Nothing to compare with: the bundle cannot be told up to date.
    if (items->empty()) {
        return {Outcome::failed, current, std::nullopt, "the update feed holds no usable release"};
    }
    const auto system = mac.machine.operatingSystemVersion();
    auto newest = newestInstallableItem(*items, system);
    // The newest item's version already passed readItem's check, so a missing order here comes
    // from the bundle's build text.
    const auto order = newest ? compareVersions(newest->version, build) : std::nullopt;
    if (newest && !order) {
        return {Outcome::failed, current, std::nullopt,
                "the bundle's version " + build + " is not a version number"};
    }
    // Returns up to date when no release suits the running system, or when the newest one is equal
    // or older. For example, a feed's "1.10" against a build of "1.9" compares as [1,10] > [1,9],
    // so the update is offered instead.
    if (!newest || *order != std::strong_ordering::greater) {
        return {Outcome::upToDate, current, std::nullopt, {}};
    }
    return {Outcome::updateAvailable, current, std::move(newest), {}};
}

std::string resultLine(const SelfUpdateResult& result, const std::string& build) {
    switch (result.outcome) {
    case Outcome::notConfigured:
        return "ℹ️  No update feed is configured — Veltrane update check skipped";
    case Outcome::upToDate:
        return "✅ Veltrane " + result.currentVersion + " (" + build + ") is up to date";
    case Outcome::updateAvailable:
        return "ℹ️  Veltrane " + result.update->shortVersionString + " (" +
               result.update->version + ") is available: " + result.update->downloadLink;
    case Outcome::failed:
        // failed leaves the switch and reaches the common failure line below.
        break;
    }
    return "❌ Veltrane update check failed: " + result.failure;
}

} // namespace

SelfUpdateResult checkForSelfUpdate(const platform::Platform& mac, SelfUpdateTimeouts timeouts) {
    const auto bundle = mac.paths.bundle();
    const auto current = settings::bundleInfoText(mac, bundle, "CFBundleShortVersionString");
    const auto build = settings::bundleInfoText(mac, bundle, "CFBundleVersion").value_or("");
    // Starts as notConfigured, so without a feed address no request is made and only that line is
    // logged; the current version is "" when the bundle names none.
    SelfUpdateResult result{Outcome::notConfigured, current.value_or(""), std::nullopt, {}};
    // The texts come from a server and from files in the bundle: each stays one bounded line.
    if (const auto url = settings::readDeploymentConfiguration(mac).updateFeedURL) {
        mac.log.write(asOneLogLine("ℹ️  Checking for Veltrane updates at " + *url));
        const auto feed = fetchFeed(mac, *url, timeouts);
        result = feed ? decide(mac, *feed, result.currentVersion, build)
                      : SelfUpdateResult{Outcome::failed, result.currentVersion, std::nullopt,
                                         feed.error().message};
    }
    mac.log.write(asOneLogLine(resultLine(result, build)));
    return result;
}

} // namespace veltrane::engine
