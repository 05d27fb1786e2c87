#pragma once

#include "engine/SelfUpdateCheck.hpp"

#include <optional>
#include <string>

namespace veltrane::agent {

// What the result window of the application's own update check says.
struct SelfUpdateTexts {
    std::string heading;
    std::string detail;
    // An update: Download opens this address, Later closes the window; else a single OK.
    std::optional<std::string> downloadLink{};
    std::optional<std::string> releaseNotesLink{};
    friend bool operator==(const SelfUpdateTexts&, const SelfUpdateTexts&) = default;
};

// While the check runs.
SelfUpdateTexts selfUpdateProgressTexts();
SelfUpdateTexts selfUpdateResultTexts(const engine::SelfUpdateResult& result);

} // namespace veltrane::agent
