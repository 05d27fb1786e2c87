// Feeds arbitrary bytes as the application's update feed through its reader and the choice of the
// release to offer. None may crash, hang or read out of bounds; every item read has texts fit to
// be shown and logged as they stand and links that a click may open, and the release offered is
// one of them.
#include "engine/SelfUpdateFeed.hpp"
#include "platform/Http.hpp"
#include "support/PlainName.hpp"
#include "support/Utf8.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using namespace veltrane;

bool showable(std::string_view text) {
    const auto characters = std::ranges::count_if(
        text, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
    return !text.empty() && characters <= 64 && isValidUtf8(text) && !holdsControlCharacter(text) &&
           text.find_first_of("<>") == std::string_view::npos;
}

bool openable(const std::string& link) {
    return link.size() <= 2048 && link.starts_with("https://") && !holdsControlCharacter(link) &&
           platform::isValidUrl(link);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    const auto items = engine::parseUpdateFeed(xml);
    if (!items) {
        return 0;
    }
    for (const auto& item : *items) {
        if (!showable(item.version) || !showable(item.shortVersionString) ||
            !engine::compareVersions(item.version, item.version) || !openable(item.downloadLink) ||
            (item.releaseNotesLink && !openable(*item.releaseNotesLink))) {
            __builtin_trap();
        }
    }
    const auto newest = engine::newestInstallableItem(*items, {15, 1, 0});
    if (newest && std::ranges::find(*items, *newest) == items->end()) {
        __builtin_trap();
    }
    return 0;
}
