/*
 * Reads the application's update feed, an RSS document, into FeedItem values and picks the release
 * to offer. parseUpdateFeed walks the channel's items. readItem takes each value from the child
 * elements in the feed's own namespace, and it drops any item whose versions are not plain dotted
 * numbers fit to show or whose links are not HTTPS addresses. compareVersions orders dotted
 * versions number by number. newestInstallableItem uses it to skip releases that need a newer
 * system and to keep the highest remaining version.
 */
#include "engine/SelfUpdateFeed.hpp"

#include "platform/Http.hpp"
#include "support/PlainName.hpp"
#include "support/Split.hpp"
#include "support/Utf8.hpp"
#include "support/WholeNumber.hpp"

#include <algorithm>
#include <pugixml.hpp>

namespace veltrane::engine {
namespace {

constexpr std::size_t maxVersionCharacters = 64;
// 2 << 10 is 2048 bytes.
constexpr std::size_t maxLinkBytes = 2 << 10;

// A version text fit to be shown and logged as it stands: short, one line, and nothing that a
// window could take for markup.
bool isShowableVersionText(std::string_view text) {
    // Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx): "1.2é"
    // is five bytes but four characters.
    const auto characters = std::ranges::count_if(
        text, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
    return !text.empty() && isValidUtf8(text) &&
           static_cast<std::size_t>(characters) <= maxVersionCharacters &&
           !holdsControlCharacter(text) && text.find_first_of("<>") == std::string_view::npos;
}

// An address that a click may hand to the system's opener: a well-formed HTTPS address, never a
// file, a share or a script.
bool isOpenableLink(const std::string& link) {
    return link.size() <= maxLinkBytes && link.starts_with("https://") &&
           !holdsControlCharacter(link) && platform::isValidUrl(link);
}

std::optional<std::vector<std::int64_t>> versionNumbers(std::string_view text) {
    std::vector<std::int64_t> numbers;
    for (const auto part : splitAt(text, '.')) {
        const auto number = parseWholeNumber(part);
        // Each dot-separated part must be a non-negative whole number without a plus sign, so
        // "1.2.3" gives [1,2,3] while "1.-2" and "1.+2" give none.
        if (!number || *number < 0 || part.front() == '+') {
            return std::nullopt;
        }
        numbers.push_back(*number);
    }
    return numbers;
}

// The namespace an element's name is in, as the declarations on it and above it bind its prefix.
std::string_view namespaceOf(const pugi::xml_node& element) {
    const std::string_view name = element.name();
    const auto colon = name.find(':');
    // An unprefixed name looks up xmlns, and a prefixed one looks up xmlns:prefix. The nearest
    // declaration on the way up wins, and if there is none the namespace is empty.
    const auto attribute = colon == std::string_view::npos
                               ? std::string("xmlns")
                               : "xmlns:" + std::string(name.substr(0, colon));
    for (auto node = element; node; node = node.parent()) {
        if (const auto declared = node.attribute(attribute.c_str())) {
            return declared.value();
        }
    }
    return {};
}

std::string_view localName(const pugi::xml_node& element) {
    const std::string_view name = element.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The text of the item's one element of the feed's namespace with that name; none when absent.
std::optional<std::string> feedText(const pugi::xml_node& item, std::string_view name) {
    // Matches the local name and the resolved namespace rather than the prefix, so any prefix
    // bound to the feed's namespace works; the first matching child is used.
    for (const auto child : item.children()) {
        if (child.type() == pugi::node_element && localName(child) == name &&
            namespaceOf(child) == selfUpdateFeedNamespace) {
            return std::string(child.text().get());
        }
    }
    return std::nullopt;
}

std::optional<FeedItem> readItem(const pugi::xml_node& item) {
    FeedItem read{
        .version = feedText(item, "version").value_or(""),
        .shortVersionString = feedText(item, "shortVersionString").value_or(""),
        .minimumSystemVersion = feedText(item, "minimumSystemVersion"),
        .releaseNotesLink = feedText(item, "releaseNotesLink"),
        .downloadLink = feedText(item, "downloadLink").value_or(""),
    };
    // A missing version, short version or download link reads as "" and fails these checks. A
    // release notes link or minimum system version, when present, must also pass, or the whole
    // item is dropped.
    if (!isShowableVersionText(read.version) || !versionNumbers(read.version) ||
        !isShowableVersionText(read.shortVersionString) || !isOpenableLink(read.downloadLink) ||
        (read.releaseNotesLink && !isOpenableLink(*read.releaseNotesLink)) ||
        (read.minimumSystemVersion && !versionNumbers(*read.minimumSystemVersion))) {
        return std::nullopt;
    }
    return read;
}

} // namespace

Expected<std::vector<FeedItem>> parseUpdateFeed(std::string_view xml) {
    pugi::xml_document document;
    const auto parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default);
    if (!parsed) {
        return Error{std::string("the feed is not well-formed XML: ") + parsed.description()};
    }
    const auto channel = document.child("rss").child("channel");
    if (!channel) {
        return Error{"the feed is not an RSS document with a channel"};
    }
    std::vector<FeedItem> items;
    // Unusable items are skipped, so a feed whose items are all unusable parses to an empty list,
    // and the caller reports that as a failure.
    for (const auto item : channel.children("item")) {
        if (auto read = readItem(item)) {
            items.push_back(std::move(*read));
        }
    }
    return items;
}

std::optional<std::strong_ordering> compareVersions(std::string_view a, std::string_view b) {
    auto left = versionNumbers(a);
    auto right = versionNumbers(b);
    if (!left || !right) {
        return std::nullopt;
    }
    // The shorter version is padded with zeros, so "1.2" and "1.2.0" compare equal and "1.2.1" is
    // greater.
    const auto length = std::max(left->size(), right->size());
    left->resize(length, 0);
    right->resize(length, 0);
    return *left <=> *right;
}

std::optional<FeedItem> newestInstallableItem(const std::vector<FeedItem>& items,
                                              const OSVersionTriple& system) {
    const auto systemText = fullVersionString(system.major, system.minor, system.patch);
    std::optional<FeedItem> newest;
    for (const auto& item : items) {
        // An item is skipped only when its minimum system is strictly greater; a minimum of "15"
        // on a 14.5 system compares greater at the first number, so that item is passed over.
        if (item.minimumSystemVersion && compareVersions(*item.minimumSystemVersion, systemText) ==
                                             std::strong_ordering::greater) {
            continue;
        }
        // Only a strictly greater version replaces the current choice, so among equal versions the
        // first in feed order stays.
        if (!newest ||
            compareVersions(item.version, newest->version) == std::strong_ordering::greater) {
            newest = item;
        }
    }
    return newest;
}

} // namespace veltrane::engine
