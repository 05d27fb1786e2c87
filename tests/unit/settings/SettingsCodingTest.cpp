/*
 * Checks that decodeSettings turns a parsed property-list tree into AppSettings only when every
 * required key is present with its exact type, and that encodeSettings writes the settings back.
 * Each test starts from the default fixture, parsed by defaultTree and edited in place through
 * dictAt. A decode error names its path as Array[index].key.nested. Further tests check that
 * absent optional keys are neither filled in on decode nor written on encode, that extra array
 * elements survive a round trip, that the default file re-encodes to the same lines, and that
 * binary plists meet the same rules.
 */
#include "settings/SettingsCoding.hpp"

#include "plist/Codec.hpp"
#include "settings/AppSettings.hpp"
#include "testkit/BinaryPlist.hpp"
#include "testkit/SameLines.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace veltrane::settings {
namespace {

std::string defaultFileText() {
    // The build passes the fixture folder in VELTRANE_UNIT_FIXTURES, so every test starts from the
    // same text on disk.
    return testing::readText(std::filesystem::path(VELTRANE_UNIT_FIXTURES) /
                             "default-settings.plist");
}

plist::Dictionary defaultTree() {
    // The fixture must parse and have a dictionary root, because both results are dereferenced
    // directly.
    return *plist::parseXml(defaultFileText())->as<plist::Dictionary>();
}

plist::Dictionary& dictAt(plist::Dictionary& root, const std::string& array,
                          std::size_t index = 0) {
    // Returns a reference into root, so a case's edits change the tree that is then decoded.
    return *(*root.at(array).as<plist::Array>())[index].as<plist::Dictionary>();
}

// One table row: change edits a fresh default tree, and error is the exact message decodeSettings
// must give.
struct DecodeCase {
    const char* name;
    std::function<void(plist::Dictionary&)> change;
    std::string error; // empty: decodes
};

TEST(SettingsDecoding, IsStrictAboutEveryKey) {
    const std::vector<DecodeCase> cases = {
        {"the default file decodes", [](auto&) {}, ""},
        {"a missing required key fails the whole file",
         [](auto& root) { dictAt(root, "Main_Settings").erase("companyName"); },
         "Main_Settings[0].companyName: the required key is missing"},
        {"a number given as a string fails",
         [](auto& root) {
             // The string "5" replaces an integer and is not converted, so decoding reports the
             // type it found.
             dictAt(root, "Main_Settings").insert_or_assign("enforceUpdateOnDay", "5");
         },
         "Main_Settings[0].enforceUpdateOnDay: expected integer, found string"},
        {"a present optional key of another type fails",
         [](auto& root) {
             // An optional key may be absent, but when it is present its type is still checked.
             dictAt(root, "Major_Settings")
                 .insert_or_assign("enforceMajorReleaseDate", "2026-07-02");
         },
         "Major_Settings[0].enforceMajorReleaseDate: expected date, found string"},
        {"a boolean given as an integer fails",
         [](auto& root) {
             // 0 is not read as false, because booleans and integers are separate plist types.
             dictAt(root, "Main_Settings").insert_or_assign("disableNotifications", 0);
         },
         "Main_Settings[0].disableNotifications: expected boolean, found integer"},
        {"nested dictionaries follow the same rules",
         [](auto& root) {
             // The template keyword is needed because root is a generic lambda parameter, which
             // makes the member call dependent.
             dictAt(root, "Nudge_Settings")
                 .at("userInterface")
                 .template as<plist::Dictionary>()
                 ->erase("simpleMode");
         },
         "Nudge_Settings[0].userInterface.simpleMode: the required key is missing"},
        {"a missing nested dictionary fails",
         [](auto& root) { dictAt(root, "Nudge_Settings").erase("userExperience"); },
         "Nudge_Settings[0].userExperience: the required key is missing"},
        {"an empty array fails, naming it",
         [](auto& root) { root.insert_or_assign("Branding_Settings", plist::Array{}); },
         "Branding_Settings: the array is empty; it needs at least one element"},
        {"an array given as a dictionary fails",
         [](auto& root) { root.insert_or_assign("Major_Settings", plist::Dictionary{}); },
         "Major_Settings: expected array, found dict"},
        {"a second element must be valid too",
         [](auto& root) {
             // Element 1 is an empty dictionary, so the error path carries index 1: every element
             // is validated, not only element 0.
             root.at("Major_Settings").template as<plist::Array>()->push_back(plist::Dictionary{});
         },
         "Major_Settings[1].majorVersionToEnforce: the required key is missing"},
        {"unknown keys are ignored",
         [](auto& root) {
             // The schema's key is spelled customNotiferLocation, so customNotifierLocation counts
             // as unknown here, just like Extra_Settings.
             root.insert_or_assign("Extra_Settings", "x");
             dictAt(root, "Branding_Settings")
                 .insert_or_assign("customNotifierLocation", "/tmp/notifier");
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case decodes a fresh copy, so one case's change cannot carry over into the next.
        auto root = defaultTree();
        c.change(root);
        const auto decoded = decodeSettings(plist::Value(root));
        // A success maps to the empty string, so one comparison covers both outcomes.
        EXPECT_EQ(decoded ? std::string() : decoded.error().message, c.error);
    }
    // A root that is not a dictionary fails before any key is read, and its path is named "the
    // root".
    const auto notADictionary = decodeSettings(plist::Value(plist::Array{}));
    ASSERT_FALSE(notADictionary);
    EXPECT_EQ(notADictionary.error().message, "the root: expected dict, found array");
}

TEST(SettingsDecoding, AbsentOptionalKeysStayAbsentAndAreNotWritten) {
    plist::Dictionary onlyTheVersion;
    onlyTheVersion.emplace("majorVersionToEnforce", 14);
    auto root = defaultTree();
    // Only the required key is left, so every optional major key is absent.
    dictAt(root, "Major_Settings") = onlyTheVersion;
    *dictAt(root, "Nudge_Settings").at("optionalFeatures").as<plist::Dictionary>() = {};
    dictAt(root, "Branding_Settings").insert_or_assign("customNotifierLocation", "/tmp/notifier");
    const auto settings = decodeSettings(plist::Value(root));
    ASSERT_TRUE(settings);
    MajorSettings expected;
    expected.majorVersionToEnforce = 14;
    EXPECT_EQ(settings->major(), expected);
    EXPECT_EQ(settings->nudge().optionalFeatures, NudgeOptionalFeatures{});
    EXPECT_EQ(settings->branding(), BrandingSettings{})
        << "only customNotiferLocation sets the notifier";

    // Encoding leaves absent optionals out, so the major element keeps just its one key and
    // branding becomes an empty dictionary.
    auto encoded = *encodeSettings(*settings).as<plist::Dictionary>();
    EXPECT_EQ(dictAt(encoded, "Major_Settings"),
              (plist::Dictionary{{"majorVersionToEnforce", 14}}));
    EXPECT_EQ(dictAt(encoded, "Nudge_Settings").at("optionalFeatures"),
              plist::Value(plist::Dictionary{}));
    EXPECT_EQ(dictAt(encoded, "Branding_Settings"), plist::Dictionary{});
}

TEST(SettingsDecoding, FurtherArrayElementsAreKeptAsLoaded) {
    auto root = defaultTree();
    // auto copies element 0, so the appended element differs from it only in companyName.
    auto second = dictAt(root, "Main_Settings");
    second.insert_or_assign("companyName", "Second");
    root.at("Main_Settings").as<plist::Array>()->push_back(second);
    const auto settings = decodeSettings(plist::Value(root));
    ASSERT_TRUE(settings);
    // main() reads element 0, while the vector still holds element 1 as decoded.
    EXPECT_EQ(settings->main().companyName, "Veltrane");
    EXPECT_EQ(settings->Main_Settings.at(1).companyName, "Second");
    // Both elements must encode back into a tree equal to the input.
    EXPECT_EQ(encodeSettings(*settings), plist::Value(root));
}

TEST(SettingsDecoding, TheDefaultFileRoundTripsByteForByte) {
    const auto text = defaultFileText();
    const auto settings = decodeSettings(*plist::parse(text));
    ASSERT_TRUE(settings);
    // The comparison is by lines, so the XML writer's key order, indentation and value format must
    // match the fixture.
    EXPECT_PRED_FORMAT2(testing::sameLines, plist::writeXml(encodeSettings(*settings)), text);
}

TEST(SettingsDecoding, BinaryFilesMeetTheSameRules) {
    const auto text = defaultFileText();
    // binaryPlist converts the fixture text to the binary format, so parse has to recognize binary
    // input by itself.
    const auto fromBinary = plist::parse(testing::binaryPlist(text));
    ASSERT_TRUE(fromBinary) << fromBinary.error().message;
    EXPECT_EQ(decodeSettings(*fromBinary).value(), decodeSettings(*plist::parse(text)).value());

    auto root = defaultTree();
    dictAt(root, "Main_Settings").insert_or_assign("enforceUpdateOnDay", "5");
    // The wrong-typed tree is written as XML and converted to binary, so the type check is shown
    // to hold for binary input too.
    const auto wrongType =
        decodeSettings(*plist::parse(testing::binaryPlist(plist::writeXml(plist::Value(root)))));
    ASSERT_FALSE(wrongType);
    EXPECT_EQ(wrongType.error().message,
              "Main_Settings[0].enforceUpdateOnDay: expected integer, found string");
}

} // namespace
} // namespace veltrane::settings
