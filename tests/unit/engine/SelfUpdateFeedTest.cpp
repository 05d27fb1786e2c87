#include "engine/SelfUpdateFeed.hpp"

#include <gtest/gtest.h>

namespace veltrane::engine {
namespace {

std::string feed(const std::string& items, const std::string& prefix = "veltrane") {
    return "<rss version=\"2.0\" xmlns:" + prefix +
           "=\"https://dorvik.com/xml-namespaces/veltrane-feed\"><channel><title>Veltrane</title>" +
           items + "</channel></rss>";
}

std::string item(const std::string& version, const std::string& extra = "",
                 const std::string& link = "https://downloads.dorvik.com/Veltrane.pkg") {
    return "<item><veltrane:version>" + version + "</veltrane:version>" +
           "<veltrane:shortVersionString>v" + version + "</veltrane:shortVersionString>" +
           "<veltrane:downloadLink>" + link + "</veltrane:downloadLink>" + extra + "</item>";
}

TEST(SelfUpdateFeed, ReadsTheItemsThatNameAReleaseFully) {
    const auto parsed = parseUpdateFeed(feed(
        item("2.1",
             "<veltrane:minimumSystemVersion>14.0</veltrane:minimumSystemVersion>"
             "<veltrane:releaseNotesLink>https://dorvik.com/notes</veltrane:releaseNotesLink>") +
        item("2.0") + item("two") + item("2..1") + item("-3") +
        item("2.2", "", "http://insecure/") +
        item("2.3", "<veltrane:minimumSystemVersion>14.x</veltrane:minimumSystemVersion>") +
        "<item><version>9</version></item>"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, (std::vector<FeedItem>{
                           {"2.1", "v2.1", "14.0", "https://dorvik.com/notes",
                            "https://downloads.dorvik.com/Veltrane.pkg"},
                           {"2.0", "v2.0", std::nullopt, std::nullopt,
                            "https://downloads.dorvik.com/Veltrane.pkg"},
                       }));
}

TEST(SelfUpdateFeed, NamesTheFeedsNamespaceByAnyPrefixOnly) {
    const auto other = item("3.0");
    std::string renamed = other;
    for (auto at = renamed.find("veltrane:"); at != std::string::npos;
         at = renamed.find("veltrane:")) {
        renamed.replace(at, 9, "v:");
    }
    EXPECT_EQ(parseUpdateFeed(feed(renamed, "v"))->size(), 1U);
    EXPECT_EQ(parseUpdateFeed(feed(renamed, "veltrane"))->size(), 0U);
}

TEST(SelfUpdateFeed, RejectsWhatIsNoFeed) {
    for (const auto* text : {"", "<rss><channel>", "<feed/>", "<rss version=\"2.0\"/>"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseUpdateFeed(text));
    }
}

TEST(SelfUpdateFeed, ComparesVersionsNumberByNumber) {
    using std::strong_ordering;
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
