#include "agent/SelfUpdateTexts.hpp"

namespace veltrane::agent {

SelfUpdateTexts selfUpdateProgressTexts() {
    return {"Checking for Veltrane updates…", "This takes a moment."};
}

SelfUpdateTexts selfUpdateResultTexts(const engine::SelfUpdateResult& result, CheckStart start) {
    using Outcome = engine::SelfUpdateResult::Outcome;
    const auto current = result.currentVersion.empty() ? std::string("this version")
                                                       : "version " + result.currentVersion;
    switch (result.outcome) {
    case Outcome::upToDate:
        return {"Veltrane is up to date.", "You have the newest version, " + current + "."};
    case Outcome::updateAvailable:
        return {"A new version of Veltrane is available.",
                "Veltrane " + result.update->shortVersionString + " is available — you have " +
                    current + ".",
                result.update->downloadLink, result.update->releaseNotesLink,
                start == CheckStart::asked};
    case Outcome::notConfigured:
        return {"Veltrane cannot check for updates.", "No update feed is configured."};
    case Outcome::failed:
        break;
    }
    return {"Veltrane could not check for updates.", "The check failed: " + result.failure + "."};
}

} // namespace veltrane::agent
