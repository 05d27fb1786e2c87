#include "settings/DeploymentConfiguration.hpp"

#include "plist/Codec.hpp"
#include "testkit/ChildProcess.hpp"
#include "testkit/ReadmeTables.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <gtest/gtest.h>
#include <set>

namespace veltrane::settings {
namespace {

using Lines = std::vector<std::string>;

plist::Dictionary fittingDeployment() {
    return {{"PrimaryServiceURL", std::string("https://updates.example.com/api/")},
            {"FallbackServiceURL", std::string("https://backup.example.com/")},
            {"ServiceAppKey", std::string("the-service-key")},
            {"UpdateFeedURL", std::string("https://updates.example.com/feed.xml")}};
}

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
        {"a key that is no string",
         "ServiceAppKey",
         std::int64_t{42},
         {"ServiceAppKey must be a string"}},
        {"an address that is no string",
         "UpdateFeedURL",
         true,
         {"UpdateFeedURL must be an https:// address"}},
        {"a key the program does not know",
         "PrimaryServiceUrl",
         std::string("https://x.example/"),
         {"PrimaryServiceUrl is not a deployment key"}},
        {"the pass phrase, which is the build's",
         "ArchivePassword",
         std::string("chosen"),
         {"ArchivePassword is the build's own: give it with VELTRANE_ARCHIVE_PASSWORD"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        auto given = fittingDeployment();
        given.insert_or_assign(row.key, row.value);
        EXPECT_EQ(deploymentProblems(given), row.problems);
    }
}

struct Made {
    int status;
    std::string error;
    std::optional<plist::Dictionary> deployment;
};

// Runs the build's tool on the deployment file, with the pass phrase "pass-phrase".
Made makeDeployment(const testing::TemporaryFolder& folder, const plist::Dictionary& given) {
    const auto file = folder.path() / "deployment.plist";
    const auto password = folder.path() / "archive-password";
    const auto made = folder.path() / "Deployment.plist";
    testing::writeFile(file, plist::writeXml(given));
    testing::writeFile(password, "pass-phrase");
    testing::writeFile(made, "an earlier build's");
    testing::ChildProcess tool(
        {.argv = {VELTRANE_MAKE_DEPLOYMENT, made.string(), password.string(), file.string()},
         .error = folder.path() / "error"});
    const auto status = tool.waitFor(testing::patience).value_or(-2);
    const auto written =
        std::filesystem::exists(made)
            ? std::optional(plist::parseDictionary(testing::readText(made)).value())
            : std::nullopt;
    return {status, testing::readText(folder.path() / "error"), written};
}

TEST(DeploymentProblems, TheBuildWritesAFittingFileWithThePassPhraseAndRefusesOneThatDoesNot) {
    const testing::TemporaryFolder folder;
    auto expected = fittingDeployment();
    expected.insert_or_assign("ArchivePassword", std::string("pass-phrase"));
    const auto fitting = makeDeployment(folder, fittingDeployment());
    EXPECT_EQ(fitting.status, 0) << fitting.error;
    EXPECT_EQ(fitting.deployment, expected);

    auto unfit = fittingDeployment();
    unfit.insert_or_assign("FallbackServiceURL", std::string("http://backup.example.com"));
    unfit.insert_or_assign("Colour", std::string("blue"));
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
}

// The README's table of Deployment.plist lists the keys the program reads.
TEST(DeploymentReadme, TheTableListsEveryKeyTheProgramReads) {
    std::set<std::string> listed;
    for (const auto& row : testing::readmeTableRows("| key | what it is |")) {
        const auto key = testing::backquoted(row.at(0));
        ASSERT_EQ(key.size(), 1u) << row.at(0);
        listed.insert(key.front());
    }
    std::set<std::string> read;
    for (const auto& item : deploymentItems) {
        read.emplace(item.key);
    }
    EXPECT_EQ(listed, read);
}

} // namespace
} // namespace veltrane::settings
