#pragma once

#include "engine/SelfUpdateCheck.hpp"

#include <optional>
#include <string>

namespace veltrane::agent {

// Who started the check: the person (the Help tab, the command line), or nobody (the silent
// check of a first launch, whose window raises itself while the person types elsewhere).
enum class CheckStart { asked, unasked };

// What the result window of the application's own update check says.
struct SelfUpdateTexts {
    std::string heading;
    std::string detail;
    // An update: Download opens this address, Later closes the window; else a single OK.
    std::optional<std::string> downloadLink{};
    std::optional<std::string> releaseNotesLink{};
    // Return presses Download, else the closing button: a Return typed for another application
    // opens nothing.
    bool downloadIsDefault = false;
    friend bool operator==(const SelfUpdateTexts&, const SelfUpdateTexts&) = default;
};

// While the check runs.
SelfUpdateTexts selfUpdateProgressTexts();
SelfUpdateTexts selfUpdateResultTexts(const engine::SelfUpdateResult& result, CheckStart start);

} // namespace veltrane::agent
