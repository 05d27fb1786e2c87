#include "agent/TermsOfService.hpp"

#include "agent/LinkAddresses.hpp"
#include "platform/Files.hpp"
#include "platform/Platform.hpp"
#include "plist/Codec.hpp"
#include "settings/Localization.hpp"
#include "settings/SettingsCoding.hpp"
#include "settings/SettingsLoader.hpp"
#include "support/LocalDates.hpp"

#include <chrono>

namespace veltrane::agent {
namespace {

constexpr std::string_view logPrefix = "TermsOfServiceWindowController: ";

std::optional<std::string> readTerms(const platform::Platform& mac, std::string_view language) {
    auto text = platform::readFile(mac.paths.file(mac.paths.bundleResources() + "/" +
                                                  std::string(language) + ".lproj/Terms.txt"));
    return text ? std::optional(std::move(*text)) : std::nullopt;
}

void replaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

Expected<Done> recordAgreement(const platform::Platform& mac, const std::string& path) {
    const auto file = mac.paths.file(path);
    auto settings = settings::readSettingsFile(file);
    if (!settings) {
        return settings.error();
    }
    settings->Main_Settings.front().termsOfServiceAgreed = true;
    return platform::writeFileAtomically(file,
                                         plist::writeXml(settings::encodeSettings(*settings)));
}

} // namespace

std::string loadTermsText(const platform::Platform& mac) {
    auto text = readTerms(mac, settings::Localization(mac).language());
    if (!text) {
        text = readTerms(mac, "en");
        if (text) {
            mac.log.write("⚠️ " + std::string(logPrefix) +
                          "no Terms.txt for the current locale — falling back to English");
        }
    }
    if (!text) {
        mac.log.write("❌ " + std::string(logPrefix) +
                      "Terms.txt not found in bundle for any locale");
        text = "Unable to load the Terms of Service. Please contact " +
               std::string(supportMailbox) + ".";
    }
    replaceAll(*text, "{{EFFECTIVE_DATE}}",
               longDateTextOrUtc(std::chrono::floor<std::chrono::milliseconds>(mac.clock.now()),
                                 mac.machine.timeZone(), mac.machine.languages().front()));
    return std::move(*text);
}

std::optional<std::string> findSettingsPlistPath(const platform::Platform& mac) {
    for (const auto path : {settings::managedSettingsPath, settings::systemSettingsPath}) {
        if (mac.paths.exists(path)) {
            return std::string(path);
        }
    }
    auto user = settings::AppSettingsLoader(mac).userSettingsPath();
    return user && mac.paths.exists(*user) ? user : std::nullopt;
}

bool writeTermsAgreement(const platform::Platform& mac) {
    const auto path = findSettingsPlistPath(mac);
    if (!path) {
        mac.log.write("⚠️ " + std::string(logPrefix) +
                      "No main plist found — cannot write TermsOfServiceAgreed");
        return false;
    }
    if (const auto recorded = recordAgreement(mac, *path); !recorded) {
        mac.log.write("⚠️ " + std::string(logPrefix) +
                      "Failed to write TermsOfServiceAgreed to " + *path + ": " +
                      recorded.error().message);
        return false;
    }
    mac.log.write("✅ TermsOfServiceAgreed = true written to " + *path);
    return true;
}

} // namespace veltrane::agent
