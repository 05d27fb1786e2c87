#include "settings/DeploymentConfiguration.hpp"

#include "plist/Codec.hpp"
#include "testkit/ChildProcess.hpp"
#include "testkit/MacWithStandIns.hpp"
#include "testkit/ReadmeTables.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <set>

namespace veltrane::settings {
namespace {

using Lines = std::vector<std::string>;

// Four keys whose values pass every check, as the first case below confirms. Each case's expected
// problems therefore come only from the key it changes.
plist::Dictionary fittingDeployment() {
    return {{"PrimaryServiceURL", std::string("https://updates.example.com/api/")},
            {"FallbackServiceURL", std::string("https://backup.example.com/")},
            {"ServiceAppKey", std::string("the-service-key")},
            {"UpdateFeedURL", std::string("https://updates.example.com/feed.xml")}};
}

// Shared by every case that breaks the team or the service key, since one message covers each way
// it can be wrong.
const std::string unfitTeam = "TeamIdentifier must be ten upper-case letters and digits";
const std::string unfitKey =
    "ServiceAppKey must be a string, not empty and without a line break or "
    "other control character";

TEST(DeploymentProblems, NameEachKeyWhoseValueTheProgramWouldNotUse) {
    const struct {
        const char* name;
        std::string key;
        plist::Value value;
        Lines problems;
    } cases[] = {
        {"a fitting file", "ServiceAppKey", std::string("another key"), {}},
        {"a service address without its closing /",
         "PrimaryServiceURL",
         std::string("https://updates.example.com/api"),
         {"PrimaryServiceURL must be an https:// address ending in /"}},
        {"a service address over http",
         "FallbackServiceURL",
         std::string("http://backup.example.com/"),
         {"FallbackServiceURL must be an https:// address ending in /"}},
        {"a service address without a host",
         "PrimaryServiceURL",
         std::string("https:///"),
         {"PrimaryServiceURL must be an https:// address ending in /"}},
        {"a feed over http",
         "UpdateFeedURL",
         std::string("http://updates.example.com/feed.xml"),
         {"UpdateFeedURL must be an https:// address"}},
        {"a key that is no string", "ServiceAppKey", std::int64_t{42}, {unfitKey}},
        {"an empty key", "ServiceAppKey", std::string(), {unfitKey}},
        {"a key with a line break, which no header can carry",
         "ServiceAppKey",
         std::string("the-service\r\nkey"),
         {unfitKey}},
        {"a key with another control character",
         "ServiceAppKey",
         std::string("the-service\x1bkey"),
         {unfitKey}},
        {"an address that is no string",
         "UpdateFeedURL",
         true,
         {"UpdateFeedURL must be an https:// address"}},
        {"a key the program does not know",
         "PrimaryServiceUrl",
         std::string("https://x.example/"),
         {"PrimaryServiceUrl is not a deployment key"}},
        {"a team", "TeamIdentifier", std::string("ABCDE12345"), {}},
        {"a team in lower case", "TeamIdentifier", std::string("abcde12345"), {unfitTeam}},
        {"a team of nine", "TeamIdentifier", std::string("ABCDE1234"), {unfitTeam}},
        {"a team of eleven", "TeamIdentifier", std::string("ABCDE123456"), {unfitTeam}},
        {"a team with a quote, which would end the requirement's string",
         "TeamIdentifier",
         std::string("ABCDE1234\""),
         {unfitTeam}},
        {"the pass phrase, which is the build's",
         "ArchivePassword",
         std::string("chosen"),
         {"ArchivePassword is the build's own: give it with VELTRANE_ARCHIVE_PASSWORD"}},
    };
    // insert_or_assign replaces a key the fitting file has or adds a new one, so each case differs
    // in exactly one key. PrimaryServiceUrl is added beside PrimaryServiceURL, which keeps its
    // fitting value, so only the unknown key is named.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto given = fittingDeployment();
        given.insert_or_assign(row.key, row.value);
        EXPECT_EQ(deploymentProblems(given), row.problems);
    }
}

const std::filesystem::path profileTemplate =
    VELTRANE_RESOURCES_SOURCE "/profiles/Veltrane PPPC Profile.mobileconfig.in";

// What one run of the tool left: its exit status, its error output, and the Deployment.plist and
// profile it wrote, each empty when the file is absent.
struct Made {
    int status;
    std::string error;
    std::optional<plist::Dictionary> deployment;
    std::optional<std::string> profile;
};

// Runs the build's tool on the deployment file `given`, with the pass phrase "pass-phrase" and the
// bundle's profile template.
Made makeDeployment(const testing::TemporaryFolder& folder, const std::string& given) {
    const auto file = folder.path() / "deployment.plist";
    const auto password = folder.path() / "archive-password";
    const auto made = folder.path() / "Deployment.plist";
    const auto profile = folder.path() / "profile.mobileconfig";
    testing::writeFile(file, given);
    testing::writeFile(password, "pass-phrase");
    // The output files first hold stale text, so a refused run passes only if the tool removes
    // them.
    testing::writeFile(made, "an earlier build's");
    testing::writeFile(profile, "an earlier build's");
    // Arguments in the tool's order: the Deployment.plist to write, the pass phrase file, the
    // profile template, the profile to write and the deployment file to read.
    testing::ChildProcess tool({.argv = {VELTRANE_MAKE_DEPLOYMENT, made.string(), password.string(),
                                         profileTemplate.string(), profile.string(), file.string()},
                                .error = folder.path() / "error"});
    // -2 stands for a tool that did not end within testing::patience, so it fails both the 0 and
    // the 1 checks.
    const auto status = tool.waitFor(testing::patience).value_or(-2);
    const auto written =
        std::filesystem::exists(made)
            ? std::optional(plist::parseDictionary(testing::readText(made)).value())
            : std::nullopt;
    const auto profileWritten =
        std::filesystem::exists(profile) ? std::optional(testing::readText(profile)) : std::nullopt;
    return {status, testing::readText(folder.path() / "error"), written, profileWritten};
}

// The team that the full profile's code requirement for Full Disk Access names.
std::string teamOfProfile(const std::string& profile) {
    // Walks PayloadContent[0].Services.SystemPolicyAllFiles[0].CodeRequirement, dereferencing each
    // as<> directly, so the profile must have exactly that shape.
    const auto parsed = plist::parseDictionary(profile);
    const auto& content = *parsed->at("PayloadContent").as<plist::Array>();
    const auto& services =
        *content.front().as<plist::Dictionary>()->at("Services").as<plist::Dictionary>();
    const auto& access = *services.at("SystemPolicyAllFiles").as<plist::Array>();
    const auto requirement =
        plist::valueOf<std::string>(*access.front().as<plist::Dictionary>(), "CodeRequirement")
            .value();
    const std::string before = "identifier \"com.dorvik.veltrane\" and anchor apple generic and "
                               "certificate leaf[subject.OU] = \"";
    EXPECT_TRUE(requirement.starts_with(before) && requirement.ends_with("\"")) << requirement;
    // Keeps what lies between the fixed prefix and the closing quote. For before + ABCDE12345 and
    // a quote, the length is size - before.size() - 1 = 10.
    return requirement.substr(before.size(), requirement.size() - before.size() - 1);
}

// Writes the dictionary as XML text first, so these cases take the same file-reading path as the
// hand-written ones.
Made makeDeployment(const testing::TemporaryFolder& folder, const plist::Dictionary& given) {
    return makeDeployment(folder, plist::writeXml(given));
}

// The bundle's Deployment.plist and full profile name the deployment's team, or the default one.
TEST(DeploymentProblems, TheBuildWritesAFittingFileWithThePassPhraseAndRefusesOneThatDoesNot) {
    // One folder serves every run, so the refused run comes after successful ones whose outputs
    // are still there.
    const testing::TemporaryFolder folder;
    const struct {
        std::optional<std::string> given;
        std::string team;
    } teams[] = {{std::nullopt, std::string(settings::defaultTeamIdentifier)},
                 {"ABCDE12345", "ABCDE12345"}};
    for (const auto& [given, team] : teams) {
        SCOPED_TRACE(team);
        auto items = fittingDeployment();
        if (given) {
            items.insert_or_assign("TeamIdentifier", *given);
        }
        auto expected = fittingDeployment();
        // The tool adds the pass phrase from the password file and the team, and the written file
        // must equal exactly these items.
        expected.insert_or_assign("ArchivePassword", std::string("pass-phrase"));
        expected.insert_or_assign("TeamIdentifier", team);
        const auto made = makeDeployment(folder, items);
        EXPECT_EQ(made.status, 0) << made.error;
        EXPECT_EQ(made.deployment, expected);
        ASSERT_TRUE(made.profile);
        EXPECT_EQ(teamOfProfile(*made.profile), team);
    }

    auto unfit = fittingDeployment();
    unfit.insert_or_assign("FallbackServiceURL", std::string("http://backup.example.com"));
    unfit.insert_or_assign("Colour", std::string("blue"));
    // Two problems in one file: both are reported, one line each, with the tool's name and the
    // file's path, Colour first.
    const auto refused = makeDeployment(folder, unfit);
    EXPECT_EQ(refused.status, 1);
    const auto file = (folder.path() / "deployment.plist").string();
    EXPECT_EQ(refused.error, "veltrane-make-deployment: " + file +
                                 ": Colour is not a deployment key\n"
                                 "veltrane-make-deployment: " +
                                 file +
                                 ": FallbackServiceURL must be an https:// address ending in /\n");
    EXPECT_EQ(refused.deployment, std::nullopt)
        << "nothing of an earlier build stays in the bundle";
    EXPECT_EQ(refused.profile, std::nullopt);
}

// The service key is a secret: a file that does not fit is refused naming the key and what is
// wrong, never showing a value, not even one of the wrong type; and every line is plain text,
// whatever a key holds.
TEST(DeploymentProblems, TheBuildShowsNoValueOfTheFileAndKeysAsPlainText) {
    const auto withItem = [](const std::string& item) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "\t<key>PrimaryServiceURL</key>\n\t<string>https://updates.example.com/</string>\n" +
               item + "\n</dict>\n</plist>\n";
    };
    // Parse failures start with this. The rest names what is wrong, the top-level key it lies
    // under and a line, never the text itself.
    const std::string notAPropertyList = " is not a property list of one dictionary: ";
    const struct {
        const char* name;
        std::string file;
        std::string problem;
    } cases[] = {
        {"an integer", withItem("\t<key>ServiceAppKey</key><integer>SECRET-KEY-1</integer>"),
         notAPropertyList + "<integer> is not a decimal integer (at ServiceAppKey, line 6)"},
        {"an integer outside 64 bits",
         withItem("\t<key>ServiceAppKey</key><integer>99999999999999999999</integer>"),
         notAPropertyList +
             "<integer> is outside the 64-bit integer range (at ServiceAppKey, line 6)"},
        {"a real", withItem("\t<key>ServiceAppKey</key><real>SECRET-KEY-1</real>"),
         notAPropertyList + "<real> is not a number (at ServiceAppKey, line 6)"},
        {"a date", withItem("\t<key>ServiceAppKey</key><date>SECRET-KEY-1</date>"),
         notAPropertyList +
             "<date> is not a YYYY-MM-DDTHH:MM:SSZ date in years 0000 to 9999 (at ServiceAppKey, "
             "line 6)"},
        {"data", withItem("\t<key>ServiceAppKey</key><data>SECRET-KEY-1!abc</data>"),
         notAPropertyList +
             "<data> base64 holds a character outside its alphabet (at ServiceAppKey, line 6)"},
        {"a string with a reference that is none",
         withItem("\t<key>ServiceAppKey</key><string>SECRET&KEY-1;</string>"),
         notAPropertyList + "<string> holds what is not an entity or character reference (at "
                            "ServiceAppKey, line 6)"},
        {"a string with an unterminated reference",
         withItem("\t<key>ServiceAppKey</key><string>SECRET&KEY-1</string>"),
         notAPropertyList + "<string> holds an unterminated reference (at ServiceAppKey, line 6)"},
        {"text between the items", withItem("\tSECRET-KEY-1"),
         notAPropertyList + "text inside <dict> (line 5)"},
        {"a key inside a value",
         withItem("\t<key>ServiceAppKey</key><dict><key>SECRET-KEY-1</key><integer>x</integer>"
                  "</dict>"),
         notAPropertyList + "<integer> is not a decimal integer (at ServiceAppKey, line 6)"},
        {"a key inside a value, twice",
         withItem("\t<key>ServiceAppKey</key><dict><key>SECRET-KEY-1</key><true/>"
                  "<key>SECRET-KEY-1</key><true/></dict>"),
         notAPropertyList + "duplicate <key> (at ServiceAppKey, line 6)"},
        {"a key without its value inside a value",
         withItem("\t<key>ServiceAppKey</key><array><dict><key>SECRET-KEY-1</key></dict></array>"),
         notAPropertyList + "<key> has no value (at ServiceAppKey, line 6)"},
        {"a key with a control character",
         withItem("\t<key>\x1b[2JColour</key><string>SECRET-KEY-1</string>"),
         ": \uFFFD[2JColour is not a deployment key"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A new folder per row, so no row reads another's outputs.
        const testing::TemporaryFolder folder;
        const auto refused = makeDeployment(folder, row.file);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.error,
                  "veltrane-make-deployment: " + (folder.path() / "deployment.plist").string() +
                      row.problem + "\n");
        // Checked on its own because each row hides SECRET in a different place that the
        // whole-text check might not single out.
        EXPECT_EQ(refused.error.find("SECRET"), std::string::npos);
        EXPECT_EQ(refused.deployment, std::nullopt);
    }
}

// The bundle's file is read by the same rules: an item in another form is not used, and the log
// names its key, never its value.
TEST(DeploymentConfiguration, ABundleItemOutOfItsFormIsNotUsed) {
    // Each case breaks only the service key, and the other items must still be read and used.
    const struct {
        const char* name;
        plist::Value key;
    } cases[] = {
        {"an empty key", std::string()},
        {"a key with a line break", std::string("SECRET\nAppKey: another")},
        {"a key that is no string", std::int64_t{42}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        testing::MacWithStandIns mac;
        const auto file =
            mac.onHost("/Applications/Veltrane.app/Contents/Resources/Deployment.plist");
        auto deployment = fittingDeployment();
        deployment.insert_or_assign("ServiceAppKey", row.key);
        testing::writeFile(file, plist::writeXml(deployment));
        const auto read = readDeploymentConfiguration(mac.platform());
        // The unfit key is dropped and the rest kept; the one log entry names the key's rule and
        // never its value.
        EXPECT_EQ(read.serviceAppKey, std::nullopt);
        EXPECT_EQ(read.primaryServiceURL, "https://updates.example.com/api/");
        EXPECT_EQ(mac.log.entries(),
                  std::vector<std::string>{"❌ Deployment.plist: " + unfitKey + " – not used"});
    }
}

// A folder configured and built as the project builds the bundle's deployment files, with its
// own tool and the pass phrase "pass-phrase".
class DeploymentBuild {
public:
    // Written once, and every configure passes this file as PASSWORD_FILE.
    DeploymentBuild() { testing::writeFile(folder_.path() / "archive-password", "pass-phrase"); }

    // Configures the folder, with -DVELTRANE_DEPLOYMENT=FILE when one is given, and builds it:
    // whether both went well, and what they printed.
    std::pair<bool, std::string>
    configureAndBuild(const std::optional<std::filesystem::path>& deployment) const {
        std::vector<std::string> configure{
            VELTRANE_CMAKE,
            "-S",
            VELTRANE_RESOURCES_SOURCE "/../tests/unit/settings/deployment-build",
            "-B",
            binary().string(),
            "-G",
            VELTRANE_CMAKE_GENERATOR,
            "-DCMAKE_MAKE_PROGRAM=" VELTRANE_CMAKE_MAKE_PROGRAM,
            "-DDEPLOYMENT_MODULE=" VELTRANE_RESOURCES_SOURCE "/archives/Deployment.cmake",
            "-DTOOL=" VELTRANE_MAKE_DEPLOYMENT,
            "-DPROFILE_TEMPLATE=" + profileTemplate.string(),
            "-DPASSWORD_FILE=" + (folder_.path() / "archive-password").string()};
        // Added only when given, so a configure without a file names none, and the build then has
        // no items even after an earlier configure named one.
        if (deployment) {
            configure.push_back("-DVELTRANE_DEPLOYMENT=" + deployment->string());
        }
        const auto [configured, said] = run(configure);
        // A failed configure is returned with its output and no build.
        if (!configured) {
            return {false, said};
        }
        const auto [built, more] = build();
        // Both outputs are joined so a caller can search either for a message.
        return {built, said + more};
    }

    std::pair<bool, std::string> build() const {
        return run({VELTRANE_CMAKE, "--build", binary().string()});
    }

    // The Deployment.plist the last build wrote; none when there is none.
    std::optional<plist::Dictionary> made() const {
        const auto file = binary() / "Resources/Deployment.plist";
        if (!std::filesystem::exists(file)) {
            return std::nullopt;
        }
        return plist::parseDictionary(testing::readText(file)).value();
    }

    std::filesystem::path file(const std::string& name) const { return folder_.path() / name; }

private:
    std::filesystem::path binary() const { return folder_.path() / "build"; }

    std::pair<bool, std::string> run(const std::vector<std::string>& argv) const {
        // Every run writes its output to the same file, which is read back before the next run
        // replaces it.
        const auto said = folder_.path() / "said";
        testing::ChildProcess child({.argv = argv, .output = said});
        // Waits up to five minutes, and only a status equal to 0 counts as success.
        const auto status = child.waitFor(std::chrono::minutes(5));
        return {status == 0, testing::readText(said)};
    }

    testing::TemporaryFolder folder_;
};

// The bundle holds the deployment items of the last configure's file and none when it was given
// none, whatever an earlier configure of the folder was given; and the file is read again when it
// changes, without a configure.
TEST(DeploymentProblems, TheBundleHoldsTheItemsOfTheLastConfiguresFileReadAtEachChange) {
    // The steps share one build folder and run in order, and each expectation depends on what
    // earlier configures left in it.
    const DeploymentBuild build;
    const auto production = build.file("production.plist");
    testing::writeFile(production, plist::writeXml(fittingDeployment()));
    // The tool adds the pass phrase and, when the items have none, the default team; try_emplace
    // leaves a given team alone.
    const auto withPassPhrase = [](plist::Dictionary items) {
        items.insert_or_assign("ArchivePassword", std::string("pass-phrase"));
        items.try_emplace("TeamIdentifier", std::string(settings::defaultTeamIdentifier));
        return items;
    };

    auto [built, said] = build.configureAndBuild(production);
    ASSERT_TRUE(built) << said;
    EXPECT_EQ(build.made(), withPassPhrase(fittingDeployment()));

    std::tie(built, said) = build.configureAndBuild(std::nullopt);
    ASSERT_TRUE(built) << said;
    EXPECT_EQ(build.made(), withPassPhrase({})) << "a configure without the option has no items";
    EXPECT_NE(said.find("No VELTRANE_DEPLOYMENT given: the bundle has no deployment items"),
              std::string::npos)
        << said;
    // A second configure without the option must still give none, so the result cannot come from
    // the first configure's state.
    std::tie(built, said) = build.configureAndBuild(std::nullopt);
    ASSERT_TRUE(built) << said;
    EXPECT_EQ(build.made(), withPassPhrase({}));

    std::tie(built, said) = build.configureAndBuild(production);
    ASSERT_TRUE(built) << said;
    auto lab = fittingDeployment();
    lab.insert_or_assign("ServiceAppKey", std::string("the-lab-key"));
    // Changed after configuring and followed only by a build, so the new key shows that the build
    // tracks the file.
    testing::writeFile(production, plist::writeXml(lab));
    std::tie(built, said) = build.build();
    ASSERT_TRUE(built) << said;
    EXPECT_EQ(build.made(), withPassPhrase(lab)) << "the changed file is read again";

    // An empty service key and a nine-character team: the build must fail, naming both problems
    // under the file's path, and remove the earlier Deployment.plist.
    testing::writeFile(production, plist::writeXml(plist::Dictionary{
                                       {"ServiceAppKey", ""}, {"TeamIdentifier", "K3TW9R7Q2"}}));
    std::tie(built, said) = build.build();
    EXPECT_FALSE(built);
    EXPECT_NE(said.find(production.string() + ": " + unfitKey), std::string::npos) << said;
    EXPECT_NE(said.find(production.string() + ": " + unfitTeam), std::string::npos) << said;
    EXPECT_EQ(build.made(), std::nullopt);
}

// The README's table of Deployment.plist lists the keys the program reads.
TEST(DeploymentReadme, TheTableListsEveryKeyTheProgramReads) {
    std::set<std::string> listed;
    // Rows of the README table with this header, each of whose first cells must hold exactly one
    // backquoted key.
    for (const auto& row : testing::readmeTableRows("| key | what it is |")) {
        const auto key = testing::backquoted(row.at(0));
        ASSERT_EQ(key.size(), 1u) << row.at(0);
        listed.insert(key.front());
    }
    std::set<std::string> read;
    for (const auto& item : deploymentItems) {
        read.emplace(item.key);
    }
    // Compared as sets, so the table's order and repeated rows do not matter, but a key missing on
    // either side fails.
    EXPECT_EQ(listed, read);
}

} // namespace
} // namespace veltrane::settings
