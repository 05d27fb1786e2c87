/*
 * Tests the bundle-identifier list used by the settings window. parseBundleIDs reads only a JSON
 * array of strings, and blank text counts as an empty list. bundleIDsText writes a list as
 * two-space-indented JSON with escaped slashes and no final line feed, and empty text for an empty
 * list. BundleListModel shows text that is not a list as one item and gives that text back
 * unchanged until an add, edit or remove succeeds; from then on it writes the list form.
 */
#include "settings_window/model/BundleIdList.hpp"

#include "settings/DefaultSettings.hpp"

#include <gtest/gtest.h>

namespace veltrane::settings_window {
namespace {

using Items = std::vector<std::string>;

TEST(BundleIdList, ReadsOnlyAJsonArrayOfStrings) {
    const struct {
        const char* name;
        std::string text;
        std::optional<Items> items;
    } cases[] = {
        {"the default text, one per line",
         *settings::defaultSettings({}).nudge().optionalFeatures.acceptableApplicationBundleIDs,
         Items{"com.apple.systempreferences", "com.tinyspeck.slackmacgap", "us.zoom.xos",
               "com.microsoft.teams"}},
        {"kept as they are", R"([" a ", "a", "", "a"])", Items{" a ", "a", "", "a"}},
        {"empty", "", Items{}},
        {"white space and line breaks", " \n\t ", Items{}},
        {"an empty array", "[]", Items{}},
        {"an object", R"({"a": "b"})", std::nullopt},
        {"an array holding a number", R"(["a", 1])", std::nullopt},
        {"an array holding null", R"([null])", std::nullopt},
        {"a bare identifier", "com.apple.Terminal", std::nullopt},
        {"a JSON string", R"("com.apple.Terminal")", std::nullopt},
        {"broken JSON", R"(["a")", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseBundleIDs(c.text), c.items) << c.name;
    }
}

TEST(BundleIdList, WritesTwoSpaceIndentedJsonWithEscapedSolidusAndNoFinalLineFeed) {
    const struct {
        Items items;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{"com.apple.Terminal"}, "[\n  \"com.apple.Terminal\"\n]"},
        {{"a/b", "q\"\\", "é\n"}, "[\n  \"a\\/b\",\n  \"q\\\"\\\\\",\n  \"é\\n\"\n]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bundleIDsText(c.items), c.text);
        // The sentinel turns a failed parse into a mismatch, so every written text must read back
        // as the same list.
        EXPECT_EQ(parseBundleIDs(c.text).value_or(Items{"unread"}), c.items);
    }
}

TEST(BundleIdList, AddEditAndRemoveTrimBlanksAndRefuseEmptyText) {
    BundleListModel list(R"(["com.apple.Terminal"])");
    // add trims spaces and tabs at both ends, accepts duplicates, and refuses text that is blank
    // after trimming.
    EXPECT_TRUE(list.add(" \tcom.example.app \t"));
    EXPECT_TRUE(list.add("com.example.app"));
    EXPECT_FALSE(list.add(" \t "));
    EXPECT_EQ(list.items(), (Items{"com.apple.Terminal", "com.example.app", "com.example.app"}));

    EXPECT_FALSE(list.edit(0, "  "));
    EXPECT_TRUE(list.edit(0, " com.googlecode.iterm2 "));
    // Index 3 is past the end of the three items, so edit and remove return false.
    EXPECT_FALSE(list.edit(3, "com.other"));
    EXPECT_FALSE(list.remove(3));
    EXPECT_TRUE(list.remove(2));
    EXPECT_EQ(list.items(), (Items{"com.googlecode.iterm2", "com.example.app"}));

    EXPECT_TRUE(list.remove(0));
    EXPECT_TRUE(list.remove(0));
    // Removing the last item leaves empty text, the same form as an empty list.
    EXPECT_EQ(list.stringValue(), "");
}

TEST(BundleIdList, ShowsWhatTheEngineReadsAndWritesBackTextThatIsNoListUntilItChanges) {
    const struct {
        const char* name;
        std::string loaded;
        Items shown;
        std::string saved; // untouched
    } cases[] = {
        {"a bare identifier",
         " com.apple.Terminal\n",
         {"com.apple.Terminal"},
         " com.apple.Terminal\n"},
        {"commas do not split it", "com.a, com.b", {"com.a, com.b"}, "com.a, com.b"},
        {"an array holding a number", R"(["a", 1])", {R"(["a", 1])"}, R"(["a", 1])"},
        // A list is written in the list's own form, whatever the loaded text's.
        {"a list", "[\n      \"a\"\n]", {"a"}, "[\n  \"a\"\n]"},
        {"an empty array", "[]", {}, ""},
    };
    for (const auto& c : cases) {
        BundleListModel list(c.loaded);
        EXPECT_EQ(list.items(), c.shown) << c.name;
        // Failed changes do not count as edits, so the loaded text is what gets saved.
        EXPECT_FALSE(list.add(""));
        EXPECT_FALSE(list.edit(0, " "));
        EXPECT_EQ(list.stringValue(), c.saved) << c.name;
    }

    BundleListModel bare("com.apple.Terminal");
    EXPECT_TRUE(bare.add("us.zoom.xos"));
    // After a successful add, the bare identifier becomes the first entry of a list written in
    // list form.
    EXPECT_EQ(bare.stringValue(), "[\n  \"com.apple.Terminal\",\n  \"us.zoom.xos\"\n]");
    BundleListModel removed("com.apple.Terminal");
    EXPECT_TRUE(removed.remove(0));
    // Removing the only item gives empty text, not the bare identifier.
    EXPECT_EQ(removed.stringValue(), "");
}

} // namespace
} // namespace veltrane::settings_window
