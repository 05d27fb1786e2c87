/*
 * Tests how the terms text is picked and how the agreement flag is saved, on an in-process Mac
 * whose files live under a host folder. The text comes from the German Terms.txt, then the English
 * one with a warning, then a fixed message with an error. Every placeholder is replaced by a date
 * formatted for the user's locale. The agreement is saved into the first Main_Settings entry of
 * the user's settings file and keeps the file's mode. A write that fails logs one line and leaves
 * the file byte for byte as it was.
 */
#include "agent/TermsOfService.hpp"

#include "plist/DateConversion.hpp"
#include "settings/DefaultSettings.hpp"
#include "settings/SettingsCoding.hpp"
#include "settings/SettingsLoader.hpp"
#include "testkit/InProcessMac.hpp"
#include "unit/agent/AgentFiles.hpp"

#include <gtest/gtest.h>

namespace veltrane::agent {
namespace {

using Lines = std::vector<std::string>;

// The file is set up on the host through mac.onHost, but the log names it by its path on the
// simulated Mac.
const std::string userSettings = testing::agent_files::settingsPlist;
// Each localization keeps its files in <language>.lproj under this folder.
const std::string resources = "/Applications/Veltrane.app/Contents/Resources/";

// The second case shows that the English fallback still formats the date for the German locale and
// replaces each of the two placeholders.
TEST(TermsOfService, TheTextComesInTheUsersLanguageElseInEnglishElseAFixedOne) {
    const struct {
        const char* name;
        std::optional<std::string> german;
        std::optional<std::string> english;
        std::string text;
        Lines log;
    } cases[] = {
        {"the user's language",
         "Gültig ab {{EFFECTIVE_DATE}}.",
         "Effective {{EFFECTIVE_DATE}}.",
         "Gültig ab 2. Juli 2026.",
         {}},
        {"English when the language has none",
         std::nullopt,
         "Effective {{EFFECTIVE_DATE}}, and {{EFFECTIVE_DATE}}.",
         "Effective 2. Juli 2026, and 2. Juli 2026.", // the date in the user's locale
         {"⚠️ TermsOfServiceWindowController: no Terms.txt for the current locale — falling "
          "back "
          "to English"}},
        {"a text without the placeholder", "Keine Frist.", std::nullopt, "Keine Frist.", {}},
        {"none at all",
         std::nullopt,
         std::nullopt,
         "Unable to load the Terms of Service. Please contact support@dorvik.com.",
         {"❌ TermsOfServiceWindowController: Terms.txt not found in bundle for any locale"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Mac for each case, so a Terms.txt written by one case cannot satisfy the next.
        testing::InProcessMac mac;
        // AppleLanguages listing only "de" makes German the user's language.
        testing::writeFile(mac.onHost("/Users/alice/Library/Preferences/.GlobalPreferences.plist"),
                           plist::writeXml(plist::Value(plist::Dictionary{
                               {"AppleLanguages", plist::Array{std::string("de")}}})));
        // The bundle has German tables, so German is the current localization.
        testing::writeFile(mac.onHost(resources + "de.lproj/Terms.strings"),
                           plist::writeXml(plist::Value(plist::Dictionary{})));
        if (c.german) {
            testing::writeFile(mac.onHost(resources + "de.lproj/Terms.txt"), *c.german);
        }
        if (c.english) {
            testing::writeFile(mac.onHost(resources + "en.lproj/Terms.txt"), *c.english);
        }
        // loadTermsText reads through the platform, so it sees the paths under resources rather
        // than host paths.
        EXPECT_EQ(loadTermsText(mac.platform()), c.text);
        // The log stays empty when German text is found, gets a warning on the English fallback,
        // and gets an error when neither file exists.
        EXPECT_EQ(mac.log.entries(), c.log);
    }
}

TEST(TermsOfService, TheAgreementGoesIntoTheFirstFileOfTheSearchOrder) {
    testing::InProcessMac mac;
    // A fixed zero date keeps the expected settings independent of the clock.
    auto settings = settings::defaultSettings(plist::Date{0});
    // A second entry with its own company name shows that only the front entry gains the flag.
    settings.Main_Settings.push_back(settings.Main_Settings.front());
    settings.Main_Settings.back().companyName = "Second";
    testing::agent_files::writeSettings(mac.onHost(userSettings), settings);
    // A non-default mode, so the check below shows the rewrite preserves it rather than creating a
    // new file with default permissions.
    std::filesystem::permissions(mac.onHost(userSettings), std::filesystem::perms(0640));
    EXPECT_TRUE(writeTermsAgreement(mac.platform()));
    EXPECT_EQ(mac.log.entries(), Lines{"✅ TermsOfServiceAgreed = true written to " + userSettings});

    // The file is decoded back and compared as a whole, so any change beyond the front entry's
    // termsOfServiceAgreed fails the test.
    const auto written =
        settings::decodeSettings(*plist::parse(testing::readText(mac.onHost(userSettings))));
    auto expected = settings;
    expected.Main_Settings.front().termsOfServiceAgreed = true;
    EXPECT_EQ(*written, expected);
    EXPECT_EQ(std::filesystem::status(mac.onHost(userSettings)).permissions(),
              std::filesystem::perms(0640));
}

TEST(TermsOfService, AnAgreementThatCannotBeWrittenLeavesTheFileAsItWas) {
    const std::string systemSettings = "/Library/Preferences/com.dorvik.veltrane.settings.plist";
    const struct {
        const char* name;
        std::optional<std::string> userFile; // none: no file anywhere
        std::string line;
    } cases[] = {
        {"no settings file", std::nullopt,
         "⚠️ TermsOfServiceWindowController: No main plist found — cannot write "
         "TermsOfServiceAgreed"},
        {"a file that does not decode", "<plist version=\"1.0\"><dict/></plist>",
         "⚠️ TermsOfServiceWindowController: Failed to write TermsOfServiceAgreed to " +
             userSettings + ": "},
        {"a file over the settings' size limit, though it decodes",
         plist::writeXml(settings::encodeSettings(settings::defaultSettings(plist::Date{0}))) +
             std::string(settings::maxSettingsBytes, '\n'),
         "⚠️ TermsOfServiceWindowController: Failed to write TermsOfServiceAgreed to " +
             userSettings + ": "},
    };
    // Each case starts from an empty Mac, so the only settings file present is the one the case
    // writes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::InProcessMac mac;
        if (c.userFile) {
            // The text is written raw, so that a file that does not decode or is too large can be
            // set up.
            testing::writeFile(mac.onHost(userSettings), *c.userFile);
        }
        EXPECT_FALSE(writeTermsAgreement(mac.platform()));
        // Exactly one line, so a failure that also logged a success would be caught.
        ASSERT_EQ(mac.log.entries().size(), 1U);
        // Only the start is compared, because the reason for the failure follows the colon.
        EXPECT_TRUE(mac.log.entries().front().starts_with(c.line)) << mac.log.entries().front();
        if (c.userFile) {
            // The third case's file decodes but has maxSettingsBytes of trailing newlines, so the
            // size limit alone makes the write refuse.
            EXPECT_EQ(testing::readText(mac.onHost(userSettings)), *c.userFile);
        }
    }
}

} // namespace
} // namespace veltrane::agent
