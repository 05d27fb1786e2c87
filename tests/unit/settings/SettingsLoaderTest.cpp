/*
 * Runs AppSettingsLoader against an InProcessMac, whose files live under a host folder reached
 * through onHost and whose log lines are recorded. Tests call put to place files at Mac paths, and
 * each call to load runs the whole locate-and-decode sequence with a new loader. The tests fix the
 * search order, in which the first file found is final even when it fails to decode. They also
 * cover the default file written on a fresh account, the log lines for each outcome, the preview
 * of a file that does not decode, the home folder used with InProcessMac(0), and the prefix rule
 * of isManaged.
 */
#include "settings/SettingsLoader.hpp"

#include "testkit/InProcessMac.hpp"
#include "testkit/SameLines.hpp"

#include <gtest/gtest.h>

namespace veltrane::settings {
namespace {

using testing::InProcessMac;
using testing::readText;
using testing::writeFile;

// The per-user path the loader writes to and reads from for this test account.
const std::string userPath = "/Users/alice/Library/Preferences/com.dorvik.veltrane.settings.plist";

std::string defaultFileText() {
    return readText(std::filesystem::path(VELTRANE_UNIT_FIXTURES) / "default-settings.plist");
}

// A valid settings file that says where it was put.
std::string settingsNamed(const std::string& company) {
    auto text = defaultFileText();
    const std::string from = "<string>Veltrane</string>";
    // The fixture must contain this element, or find returns npos and replace throws; the new name
    // shows which file was loaded.
    text.replace(text.find(from), from.size(), "<string>" + company + "</string>");
    return text;
}

class SettingsLoaderTest : public ::testing::Test {
protected:
    void put(const std::string& macPath, const std::string& text) {
        writeFile(mac.onHost(macPath), text);
    }
    SettingsLoadResult load() { return AppSettingsLoader(platform).locateAndLoadSettings(); }

    InProcessMac mac;
    // Declared after mac, and members are initialized in declaration order, so mac already exists
    // when its platform is taken.
    platform::Platform platform = mac.platform();
};

TEST_F(SettingsLoaderTest, AFreshAccountGetsTheDefaultFile) {
    const auto first = load();
    ASSERT_TRUE(std::holds_alternative<LoadedSettings>(first));
    // Nothing exists on a fresh account, so the loader writes the defaults to the user path and
    // then decodes that file.
    EXPECT_EQ(std::get<LoadedSettings>(first).sourcePath, userPath);
    EXPECT_PRED_FORMAT2(testing::sameLines, readText(mac.onHost(userPath)), defaultFileText())
        << "the defaults, dated by the clock";
    EXPECT_EQ(mac.log.entries(),
              (std::vector<std::string>{"✅ Wrote default user plist at " + userPath,
                                        "✅ Successfully decoded plist at " + userPath}));
    // The second load finds the file, so it logs only the decode and writes nothing.
    mac.log.clear();
    EXPECT_TRUE(std::holds_alternative<LoadedSettings>(load()));
    EXPECT_EQ(mac.log.entries(),
              std::vector<std::string>{"✅ Successfully decoded plist at " + userPath});
}

TEST_F(SettingsLoaderTest, TheFirstFileOfTheSearchOrderIsFinal) {
    // The system file outranks the user file, and the managed file added next outranks both.
    put(std::string(systemSettingsPath), settingsNamed("System"));
    put(userPath, settingsNamed("User"));
    auto result = load();
    ASSERT_TRUE(std::holds_alternative<LoadedSettings>(result));
    EXPECT_EQ(std::get<LoadedSettings>(result).settings.main().companyName, "System");

    put(std::string(managedSettingsPath), settingsNamed("Managed"));
    result = load();
    EXPECT_EQ(std::get<LoadedSettings>(result).settings.main().companyName, "Managed");
    EXPECT_EQ(std::get<LoadedSettings>(result).sourcePath, managedSettingsPath);

    // The empty dictionary lacks Main_Settings, and the loader returns that failure instead of
    // moving on to the system file.
    put(std::string(managedSettingsPath), "<plist><dict/></plist>");
    result = load();
    ASSERT_TRUE(std::holds_alternative<DecodeFailed>(result))
        << "a broken managed file is not skipped";
    EXPECT_EQ(std::get<DecodeFailed>(result).path, managedSettingsPath);
    EXPECT_EQ(std::get<DecodeFailed>(result).error.message,
              "Main_Settings: the required key is missing");
}

TEST_F(SettingsLoaderTest, ABrokenUserFileStaysAndIsPreviewed) {
    const std::string broken =
        "<plist><dict><key>Main_Settings</key><integer>x</integer></dict></plist>";
    put(userPath, broken);
    const auto result = load();
    ASSERT_TRUE(std::holds_alternative<DecodeFailed>(result));
    // The user file that fails to decode stays as it is on disk.
    EXPECT_EQ(readText(mac.onHost(userPath)), broken) << "never replaced by the defaults";
    const auto log = mac.log.entries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].starts_with("❌ Decode error at " + userPath + ": ")) << log[0];
    // The preview follows a line break and is indented by four spaces.
    EXPECT_EQ(log[1], "📄 Plist preview:\n    " + broken);

    mac.log.clear();
    // load reduces the failure to nullopt and logs a final line saying so.
    EXPECT_EQ(AppSettingsLoader(platform).load(), std::nullopt);
    EXPECT_EQ(mac.log.entries().back(),
              "❌ Plist found at " + userPath + " but could not be decoded — returning nil");
}

TEST_F(SettingsLoaderTest, ThePreviewIsTheFirstThousandBytesWhenTheyAreText) {
    // The preview is the first 1000 bytes, logged only when they are valid text: 1200 'a' give
    // 1000 'a', while the cut character and the binary bytes give no preview, so only the error
    // line is logged.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {std::string(1200, 'a'), std::string(1000, 'a')},
        {std::string(999, 'a') + "é" + "tail", std::nullopt}, // a character cut at byte 1000
        {std::string("bplist00") + '\xff' + '\x01', std::nullopt},
    };
    for (const auto& [content, preview] : cases) {
        mac.log.clear();
        put(userPath, content);
        (void)load();
        const auto log = mac.log.entries();
        EXPECT_EQ(log.size(), preview ? 2u : 1u);
        // Checking the size first keeps log[1] from being read when the count is already wrong.
        if (preview && log.size() == 2) {
            EXPECT_EQ(log[1], "📄 Plist preview:\n    " + *preview);
        }
    }
}

TEST_F(SettingsLoaderTest, NothingFoundWhenTheDefaultFileCannotBeWritten) {
    // With the Preferences folder gone, writing the default file fails, so load ends with NotFound
    // and logs two lines.
    std::filesystem::remove_all(mac.onHost("/Users/alice/Library/Preferences"));
    EXPECT_TRUE(std::holds_alternative<NotFound>(load()));
    const auto log = mac.log.entries();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].starts_with("❌ Failed to write default plist: ")) << log[0];
    EXPECT_EQ(log[1], "❌ No settings plist found in any search location");
    // The loader does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(mac.onHost("/Users/alice/Library/Preferences")));
}

TEST(SettingsLoader, UnderSudoTheDefaultFileGoesToRootsHome) {
    // With the argument 0, the default file goes under /var/root, as the expected path shows.
    InProcessMac mac(0);
    const auto platform = mac.platform();
    const auto result = AppSettingsLoader(platform).locateAndLoadSettings();
    ASSERT_TRUE(std::holds_alternative<LoadedSettings>(result));
    EXPECT_EQ(std::get<LoadedSettings>(result).sourcePath,
              "/var/root/Library/Preferences/com.dorvik.veltrane.settings.plist");
}

TEST(SettingsLoader, ManagedModeIsAPrefixTestOnThePath) {
    EXPECT_TRUE(isManaged(managedSettingsPath));
    EXPECT_TRUE(isManaged(systemSettingsPath));
    // The check is a prefix on the text, not on folder names, so /Library/PreferencesElsewhere
    // also counts as managed.
    EXPECT_TRUE(isManaged("/Library/PreferencesElsewhere/x.plist"));
    EXPECT_FALSE(isManaged(userPath));
    EXPECT_FALSE(isManaged("/var/root/Library/Preferences/com.dorvik.veltrane.settings.plist"));
}

} // namespace
} // namespace veltrane::settings
