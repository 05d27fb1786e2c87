/*
 * Tests the parser of the self-update RSS feed and the helpers that pick a release from it. feed
 * and item build feeds as text. parseUpdateFeed turns a feed into FeedItems: it drops items that
 * lack a field or carry a text that is too long, unprintable or unfit to open, and it fails only
 * on text that is no feed at all. compareVersions orders dotted numbers, and newestInstallableItem
 * chooses among parsed items by the running system's version.
 */
#include "engine/SelfUpdateFeed.hpp"

#include <gtest/gtest.h>

namespace veltrane::engine {
namespace {

// Wraps items in an RSS 2.0 channel that binds prefix to the feed's namespace URI; passing a
// different prefix lets a test show that the parser goes by the URI, not by the prefix text.
std::string feed(const std::string& items, const std::string& prefix = "veltrane") {
    return "<rss version=\"2.0\" xmlns:" + prefix +
           "=\"https://dorvik.com/xml-namespaces/veltrane-feed\"><channel><title>Veltrane</title>" +
           items + "</channel></rss>";
}

// Builds an item with the three elements a kept item carries, plus any extra elements: the
// version, a short version of "v" plus the version, and a download link. The default link is
// HTTPS.
std::string item(const std::string& version, const std::string& extra = "",
                 const std::string& link = "https://downloads.dorvik.com/Veltrane.pkg") {
    return "<item><veltrane:version>" + version + "</veltrane:version>" +
           "<veltrane:shortVersionString>v" + version + "</veltrane:shortVersionString>" +
           "<veltrane:downloadLink>" + link + "</veltrane:downloadLink>" + extra + "</item>";
}

TEST(SelfUpdateFeed, ReadsTheItemsThatNameAReleaseFully) {
    // Only 2.1 and 2.0 survive. "two", "2..1" and "-3" are not dotted numbers, 2.2's link is plain
    // HTTP, and 2.3's minimum system version is not a number. The last item's version element has
    // no namespace prefix.
    const auto parsed = parseUpdateFeed(feed(
        item("2.1",
             "<veltrane:minimumSystemVersion>14.0</veltrane:minimumSystemVersion>"
             "<veltrane:releaseNotesLink>https://dorvik.com/notes</veltrane:releaseNotesLink>") +
        item("2.0") + item("two") + item("2..1") + item("-3") +
        item("2.2", "", "http://insecure/") +
        item("2.3", "<veltrane:minimumSystemVersion>14.x</veltrane:minimumSystemVersion>") +
        "<item><version>9</version></item>"));
    ASSERT_TRUE(parsed);
    // FeedItem's fields run version, short version, minimum system, release-notes link, download
    // link; optional elements an item lacks come out as nullopt.
    EXPECT_EQ(*parsed, (std::vector<FeedItem>{
                           {"2.1", "v2.1", "14.0", "https://dorvik.com/notes",
                            "https://downloads.dorvik.com/Veltrane.pkg"},
                           {"2.0", "v2.0", std::nullopt, std::nullopt,
                            "https://downloads.dorvik.com/Veltrane.pkg"},
                       }));
}

// A text that a window could render as markup, or the log take for a second line, and a link
// that one click would hand to the system's opener are as unusable as a non-HTTPS download.
TEST(SelfUpdateFeed, DropsItemsWhoseTextsCannotBeShownOrOpened) {
    const auto element = [](const std::string& name, const std::string& text) {
        return "<veltrane:" + name + ">" + text + "</veltrane:" + name + ">";
    };
    // Unlike item, withTexts sets the short version separately from the version, so each case can
    // spoil exactly one field.
    const auto withTexts = [&](const std::string& version, const std::string& shortVersion,
                               const std::string& link, const std::string& extra = "") {
        return "<item>" + element("version", version) +
               element("shortVersionString", shortVersion) + element("downloadLink", link) + extra +
               "</item>";
    };
    const std::string download = "https://downloads.dorvik.com/Veltrane.pkg";
    const auto notes = [&](const std::string& link) {
        return withTexts("2.0", "2.0", download, element("releaseNotesLink", link));
    };
    // Version and short version keep up to 64 characters, counted as characters, not bytes: 60
    // letters plus four two-byte ß make 64. Links keep up to 2048 bytes: the download, "?" and
    // 2048 − size − 1 letters add up to exactly 2048. Escaped markup, tab, line feed and C1
    // controls, line and paragraph separators and bidirectional marks drop the item, while a
    // zero-width joiner is kept. Release-notes links must be HTTPS.
    const struct {
        const char* name;
        std::string item;
        bool kept;
    } cases[] = {
        {"64 characters of short version", withTexts("2.0", std::string(64, 'v'), download), true},
        {"64 characters, some of two bytes",
         withTexts("2.0", std::string(60, 'v') + "ßßßß", download), true},
        {"65 characters of short version", withTexts("2.0", std::string(65, 'v'), download), false},
        {"64 characters of version", withTexts("1." + std::string(62, '0'), "2.0", download), true},
        {"65 characters of version", withTexts("1." + std::string(63, '0'), "2.0", download),
         false},
        {"an image in the short version",
         withTexts("2.0", "9.9 &lt;img src=\"/dev/zero\"&gt;", download), false},
        {"HTML in the short version", withTexts("2.0", "<![CDATA[<b>9.9</b>]]>", download), false},
        {"a greater-than sign alone", withTexts("2.0", "2.0 &gt; 1.0", download), false},
        {"a line feed in the short version", withTexts("2.0", "2.0&#10;forged", download), false},
        {"a C1 control in the short version", withTexts("2.0", "2.0\u0085", download), false},
        {"a tab in the short version", withTexts("2.0", "2.0&#9;beta", download), false},
        {"separators and an override forging a line in the short version",
         withTexts("2.0", "9.9\u2028✅ Veltrane 1.0.0 (1.0.0) is up to date\u2029\u202Egnp.exe",
                   download),
         false},
        {"a right-to-left mark in the short version", withTexts("2.0", "2.0&#x200F;", download),
         false},
        {"a bidirectional isolate in the short version",
         withTexts("2.0", "2.0\u2067beta\u2069", download), false},
        {"a joiner in the short version", withTexts("2.0", "2.0\u200D", download), true},
        {"an empty short version", withTexts("2.0", "", download), false},
        {"invalid UTF-8", withTexts("2.0", "2.0 \xff", download), false},
        {"a line feed in the download link", withTexts("2.0", "2.0", download + "&#10;✅ done"),
         false},
        {"a download link of 2 KiB",
         withTexts("2.0", "2.0", download + "?" + std::string(2048 - download.size() - 1, 'a')),
         true},
        {"a download link over 2 KiB",
         withTexts("2.0", "2.0", download + "?" + std::string(2048 - download.size(), 'a')), false},
        {"a download link without a host", withTexts("2.0", "2.0", "https://"), false},
        {"a download link with a space", withTexts("2.0", "2.0", "https://dorvik.com/a b"), false},
        {"an HTTPS release-notes link", notes("https://dorvik.com/notes"), true},
        {"a file release-notes link", notes("file:///Users/alice/Downloads/evil.command"), false},
        {"an SMB release-notes link", notes("smb://host/share"), false},
        {"a script release-notes link", notes("javascript:alert(1)"), false},
        {"an empty release-notes link", notes(""), false},
        {"a line feed in the release-notes link", notes("https://dorvik.com/&#10;x"), false},
    };
    // Each item is parsed in a feed of its own; the parse succeeds either way, and the result's
    // size shows whether the item was kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseUpdateFeed(feed(c.item));
        ASSERT_TRUE(parsed) << parsed.error().message;
        EXPECT_EQ(parsed->size(), c.kept ? 1U : 0U);
    }
}

// Moving the item to prefix v: shows the match is by namespace URI. It parses under a feed that
// binds v to the namespace. Under one that binds only veltrane, its v: names are in no declared
// namespace, so the item is dropped.
TEST(SelfUpdateFeed, NamesTheFeedsNamespaceByAnyPrefixOnly) {
    const auto other = item("3.0");
    std::string renamed = other;
    for (auto at = renamed.find("veltrane:"); at != std::string::npos;
         at = renamed.find("veltrane:")) {
        // 9 is the length of "veltrane:"; each search restarts from the front, and the loop ends
        // once no occurrence is left.
        renamed.replace(at, 9, "v:");
    }
    EXPECT_EQ(parseUpdateFeed(feed(renamed, "v"))->size(), 1U);
    EXPECT_EQ(parseUpdateFeed(feed(renamed, "veltrane"))->size(), 0U);
}

TEST(SelfUpdateFeed, RejectsWhatIsNoFeed) {
    // Empty text, unclosed tags, a root other than rss, and an rss with no channel all fail the
    // parse rather than giving an empty list.
    for (const auto* text : {"", "<rss><channel>", "<feed/>", "<rss version=\"2.0\"/>"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseUpdateFeed(text));
    }
}

TEST(SelfUpdateFeed, ComparesVersionsNumberByNumber) {
    using std::strong_ordering;
    // Versions compare as sequences of integers, with missing trailing parts counting as zero:
    // 1.10 is above 1.9, and 1.2 equals 1.2.0.0. A non-numeric or empty part gives no ordering at
    // all.
    const struct {
        const char* a;
        const char* b;
        std::optional<strong_ordering> order;
    } cases[] = {
        {"1.10", "1.9", strong_ordering::greater},
        {"1.0", "1", strong_ordering::equal},
        {"1.0.1", "1.0", strong_ordering::greater},
        {"100", "99", strong_ordering::greater},
        {"1.2", "1.2.0.0", strong_ordering::equal},
        {"1.a", "1", std::nullopt},
        {"", "1", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(compareVersions(c.a, c.b), c.order);
    }
}

// Items whose minimum system is above the running one are skipped, and the highest remaining
// version wins; no minimum fits any system. On 15.1, 2.0 needs 15.2, so 1.10 beats 1.9 and 1.2. On
// 13.0, 1.2 needs 13.5, leaving only 1.9. When nothing fits, the result is nullopt.
TEST(SelfUpdateFeed, TheNewestReleaseTheSystemCanTakeWins) {
    const auto make = [](std::string version, std::optional<std::string> minimum) {
        return FeedItem{version, version, std::move(minimum), std::nullopt, "https://x/"};
    };
    const std::vector<FeedItem> items{make("1.2", "13.5"), make("1.10", "15.0"),
                                      make("2.0", "15.2"), make("1.9", std::nullopt)};
    EXPECT_EQ(newestInstallableItem(items, {15, 1, 0})->version, "1.10");
    EXPECT_EQ(newestInstallableItem(items, {15, 2, 0})->version, "2.0");
    EXPECT_EQ(newestInstallableItem(items, {13, 0, 0})->version, "1.9");
    EXPECT_EQ(newestInstallableItem({make("1.2", "26.0")}, {15, 1, 0}), std::nullopt);
}

} // namespace
} // namespace veltrane::engine
