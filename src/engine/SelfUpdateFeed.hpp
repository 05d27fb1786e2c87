#pragma once

#include "engine/MacOSVersion.hpp"
#include "support/Expected.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrane::engine {

// The namespace of the feed's own elements inside its RSS 2.0 items.
inline constexpr std::string_view selfUpdateFeedNamespace =
    "https://dorvik.com/xml-namespaces/veltrane-feed";

// One release of the application, as an item of its update feed names it.
struct FeedItem {
    std::string version;            // the build number, compared with CFBundleVersion
    std::string shortVersionString; // shown to the user
    std::optional<std::string> minimumSystemVersion;
    std::optional<std::string> releaseNotesLink;
    std::string downloadLink; // an HTTPS address
    friend bool operator==(const FeedItem&, const FeedItem&) = default;
};

// The items of an RSS 2.0 document (rss, channel, item) that name a version made of whole
// numbers, a short version, an HTTPS download link and, when they name them, a minimum system
// version of whole numbers and an HTTPS release-notes link; other items are left out. The two
// version texts hold at most 64 characters, no control character and no "<" or ">"; a link is a
// well-formed address of at most 2 KiB. An Error when the text is no such document.
Expected<std::vector<FeedItem>> parseUpdateFeed(std::string_view xml);

// Compares two version texts number by number, a missing part counting as 0, as macOS versions
// are compared; none when either holds anything but whole numbers at its dots.
[[nodiscard]] std::optional<std::strong_ordering> compareVersions(std::string_view a,
                                                                  std::string_view b);

// The newest item that the running system can take; none when none can.
[[nodiscard]] std::optional<FeedItem> newestInstallableItem(const std::vector<FeedItem>& items,
                                                            const OSVersionTriple& system);

} // namespace veltrane::engine
