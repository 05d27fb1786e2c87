/*
 * Converts between the running system's version numbers, the short text the update service takes,
 * the full dotted text and a parsed triple.
 */
#include "engine/MacOSVersion.hpp"

#include "support/Split.hpp"
#include "support/WholeNumber.hpp"

namespace veltrane::engine {

OSVersionTriple currentMacOSVersion(const platform::Machine& machine) {
    // The running numbers are written out in full and parsed back, so the result comes from the
    // same parser as the service's target.
    const auto running = machine.operatingSystemVersion();
    // The text of three numbers always reads back.
    return *parseVersionTriple(fullVersionString(running.major, running.minor, running.patch));
}

std::string apiVersionString(std::int64_t major, std::int64_t minor, std::int64_t patch) {
    // A zero patch is dropped, and a zero minor only together with it, so minor 0 with patch 1
    // keeps the full three-part form.
    if (minor == 0 && patch == 0) {
        return std::to_string(major) + ".0";
    }
    if (patch == 0) {
        return std::to_string(major) + "." + std::to_string(minor);
    }
    return fullVersionString(major, minor, patch);
}

std::string fullVersionString(std::int64_t major, std::int64_t minor, std::int64_t patch) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

std::optional<OSVersionTriple> parseVersionTriple(std::string_view text) {
    // The split keeps empty parts, so a doubled dot fails as an empty number instead of shifting
    // the others.
    const auto parts = splitAt(text, '.');
    if (parts.size() < 3) {
        return std::nullopt;
    }
    const auto major = parseWholeNumber(parts[0]);
    const auto minor = parseWholeNumber(parts[1]);
    const auto patch = parseWholeNumber(parts[2]);
    if (!major || !minor || !patch) {
        return std::nullopt;
    }
    return OSVersionTriple{*major, *minor, *patch};
}

} // namespace veltrane::engine
