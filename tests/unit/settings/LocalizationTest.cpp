/*
 * Tests Localization's choice of language, its caching of tables, its fall back to the English
 * default, its plural forms, and formatLocalized's filling of placeholders. Each test builds an
 * InProcessMac, writes alice's preferred languages and any string tables as XML property lists
 * under the bundle's Resources folder on the host, and only then builds a Localization over the
 * Mac's platform. An object keeps the first text it reads of a table, so a table written after a
 * lookup is seen only by a new object.
 */
#include "settings/Localization.hpp"

#include "plist/Codec.hpp"
#include "testkit/InProcessMac.hpp"

#include <gtest/gtest.h>

namespace veltrane::settings {
namespace {

using plist::Dictionary;
using testing::InProcessMac;

// The Mac path of the bundle's resources; onHost maps it, and every path below it, to the host
// folder the tests write into.
const std::string resources = "/Applications/Veltrane.app/Contents/Resources";

// The file is given relative to the resources and names its language folder, as
// "de.lproj/Notifications.strings".
void putTable(const InProcessMac& mac, const std::string& file, const Dictionary& table) {
    testing::writeFile(mac.onHost(resources + "/" + file), plist::writeXml(table));
}
// The languages go into AppleLanguages of alice's global preferences, in the order of preference.
void preferLanguages(const InProcessMac& mac, const plist::Array& languages) {
    testing::writeFile(mac.onHost("/Users/alice/Library/Preferences/.GlobalPreferences.plist"),
                       plist::writeXml(Dictionary{{"AppleLanguages", languages}}));
}
// A plural table with one key, notifications.daysPhrase: its format "%#@days@" names the variable
// "days", whose forms are the given ones plus the two keys that make it a plural rule over an "ld"
// integer.
Dictionary daysTable(Dictionary forms) {
    forms.insert_or_assign("NSStringFormatSpecTypeKey", "NSStringPluralRuleType");
    forms.insert_or_assign("NSStringFormatValueTypeKey", "ld");
    return Dictionary{{"notifications.daysPhrase",
                       Dictionary{{"NSStringLocalizedFormatKey", "%#@days@"}, {"days", forms}}}};
}

// With only de, pt-BR and en folders: fr-FR has no folder and de-DE takes the "de" folder, pt-BR
// takes its own, and ja, having none, falls back to "en".
TEST(Localization, TheFirstPreferredLanguageTheBundleHasWinsElseEnglish) {
    const struct {
        plist::Array preferred;
        const char* language;
    } cases[] = {
        {{"fr-FR", "de-DE", "en"}, "de"},
        {{"pt-BR", "de"}, "pt-BR"},
        {{"ja"}, "en"},
    };
    for (const auto& [preferred, language] : cases) {
        InProcessMac mac;
        // Only the folders are made; no table is needed for the choice of language.
        for (const auto* folder : {"/de.lproj", "/pt-BR.lproj", "/en.lproj"}) {
            std::filesystem::create_directories(mac.onHost(resources + folder));
        }
        preferLanguages(mac, preferred);
        const auto platform = mac.platform();
        EXPECT_EQ(Localization(platform).language(), language);
    }
}

TEST(Localization, EachTableIsReadOnceByEachObject) {
    InProcessMac mac;
    putTable(mac, "en.lproj/Settings.strings", Dictionary{{"settings.sidebar.main", "Main"}});
    const auto platform = mac.platform();
    const Localization texts(platform);
    EXPECT_EQ(texts.text("Settings", "settings.sidebar.main", "Main Settings"), "Main");
    // The table changes after the first lookup: the same object still answers "Main", while a new
    // object reads "Changed".
    putTable(mac, "en.lproj/Settings.strings", Dictionary{{"settings.sidebar.main", "Changed"}});
    EXPECT_EQ(texts.text("Settings", "settings.sidebar.main", "Main Settings"), "Main");
    EXPECT_EQ(Localization(platform).text("Settings", "settings.sidebar.main", "Main Settings"),
              "Changed");
}

TEST(Localization, ATextMissingFromItsTableIsTheEnglishDefault) {
    InProcessMac mac;
    // German is preferred, so the lookups below read the de.lproj tables.
    preferLanguages(mac, {"de"});
    putTable(mac, "de.lproj/Notifications.strings",
             Dictionary{{"notifications.update.nowButton", "Jetzt"}, {"broken", 7}});
    const auto platform = mac.platform();
    const Localization texts(platform);
    EXPECT_EQ(texts.text("Notifications", "notifications.update.nowButton", "Now"), "Jetzt");
    EXPECT_EQ(texts.text("Notifications", "notifications.update.laterButton", "Later..."),
              "Later...");
    // A value that is no string (here the number 7) counts as missing, so the default is used.
    EXPECT_EQ(texts.text("Notifications", "broken", "Default"), "Default");
    // The Menu table is not written at all, and its lookups also give the default.
    EXPECT_EQ(texts.text("Menu", "menu.quit", "Quit"), "Quit");
}

// English uses "one" for -1 as for 1, and a "zero" form, when the table has one, wins for 0;
// Russian picks one, few or many by the count's last digits, so 21 is "one"; Japanese has only
// "other".
TEST(Localization, PluralTextsFollowTheLanguagesRules) {
    const struct {
        const char* language;
        Dictionary forms;
        std::vector<std::pair<std::int64_t, std::string>> phrases;
    } cases[] = {
        {"en",
         {{"one", "%ld day"}, {"other", "%ld days"}},
         {{1, "1 day"}, {3, "3 days"}, {0, "0 days"}, {-1, "-1 day"}}},
        {"en",
         {{"zero", "today"}, {"one", "%ld day"}, {"other", "%ld days"}},
         {{0, "today"}, {2, "2 days"}}},
        {"ru",
         {{"one", "%ld день"}, {"few", "%ld дня"}, {"many", "%ld дней"}, {"other", "%ld дня"}},
         {{1, "1 день"}, {3, "3 дня"}, {5, "5 дней"}, {21, "21 день"}}},
        {"ja", {{"other", "%ld日"}}, {{1, "1日"}, {30, "30日"}}},
    };
    for (const auto& [language, forms, phrases] : cases) {
        SCOPED_TRACE(language);
        InProcessMac mac;
        preferLanguages(mac, {language});
        // The plural table goes into the folder of the case's language, which is also the
        // preferred one.
        putTable(mac, std::string(language) + ".lproj/Days.stringsdict", daysTable(forms));
        const auto platform = mac.platform();
        const Localization texts(platform);
        for (const auto& [count, phrase] : phrases) {
            EXPECT_EQ(texts.pluralText("Days", "notifications.daysPhrase", count), phrase);
        }
        // A key missing from a plural table gives an empty text, as plural texts have no default.
        EXPECT_EQ(texts.pluralText("Days", "menu.daysRemaining", 3), "");
    }
}

// %@ takes the arguments in order, %2$@ and %1$@ take them by position, %ld and %d also take the
// next one, and %% is a single percent sign; a placeholder with no argument left, an unknown one
// such as %x, a lone % and %%@ are kept as literal text.
TEST(FormatLocalized, FillsPlaceholdersInOrderOrByPosition) {
    const struct {
        const char* format;
        std::vector<std::string> arguments;
        const char* text;
    } cases[] = {
        {"Mac Update %@ Available", {"15.2"}, "Mac Update 15.2 Available"},
        {"Welcome! %@ has enrolled ... in %@...",
         {"ACME", "3 days"},
         "Welcome! ACME has enrolled ... in 3 days..."},
        {"In %2$@, %1$@ installs", {"ACME", "3 days"}, "In 3 days, ACME installs"},
        {"%ld days, %d%%", {"3", "50"}, "3 days, 50%"},
        {"%@ and %@", {"one"}, "one and %@"},
        {"100% sure %x", {"unused"}, "100% sure %x"},
        {"%@ with %%@", {"text"}, "text with %@"},
    };
    for (const auto& [format, arguments, text] : cases) {
        EXPECT_EQ(formatLocalized(format, arguments), text) << format;
    }
}

} // namespace
} // namespace veltrane::settings
