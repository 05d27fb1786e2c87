#include "agent/LaunchAgentTexts.hpp"
#include "engine/NudgeHandOver.hpp"
#include "plist/Codec.hpp"
#include "settings/ResourcePaths.hpp"
#include "testkit/ReadmeTables.hpp"
#include "tools/PackageKinds.hpp"
#include "tools/ProfileActions.hpp"

#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace veltrane::testing {
namespace {

using LabelAndFile = std::pair<std::string, std::string>;

std::string labelOf(const std::string& launchAgent) {
    return *plist::parseDictionary(launchAgent)->at("Label").as<std::string>();
}

std::string installedBy(tools::PackageKind kind) {
    return "/" + std::string(tools::packageSpec(kind).payloadFile);
}

// The README's table of the LaunchAgents names each by the label and the file the code gives it.
TEST(LaunchAgentsReadme, EachRowIsALabelAtTheFileTheCodeWritesIt) {
    const auto standard = labelOf(agent::standardLaunchAgentPlistXML("/Veltrane", "K3TW9R7Q2D"));
    const auto nudgeAgent = engine::nudgeLaunchAgent("/Nudge", "file:///config.json", 900);
    const auto& nudge = *nudgeAgent.at("Label").as<std::string>();
    const std::vector<LabelAndFile> code{
        {standard, installedBy(tools::PackageKind::LaunchAgent)},
        {standard, "~" + std::string(agent::systemLaunchAgentPath)},
        {labelOf(agent::headlessLaunchAgentPlistXML("/Veltrane", "K3TW9R7Q2D", 9, 0)),
         installedBy(tools::PackageKind::HeadlessLaunchAgent)},
        {nudge, "~" + std::string(settings::nudgeLaunchAgentInHome)},
    };
    std::vector<LabelAndFile> listed;
    for (const auto& row :
         readmeTableRows("| label | file | what it runs | when | who puts it there |")) {
        const auto label = backquoted(row.at(0));
        const auto file = backquoted(row.at(1));
        ASSERT_FALSE(label.empty() || file.empty());
        listed.emplace_back(label.front(), file.front());
    }
    EXPECT_EQ(listed, code);
}

// Each step of the install table names what it exports by the file name and package identifier
// the code gives it; the notifications-only profile, outside the table, by its names in the
// bundle and as exported.
TEST(InstallingReadme, EachStepNamesTheFilesAndPackagesTheCodeExports) {
    const auto package = [](tools::PackageKind kind) {
        const auto& spec = tools::packageSpec(kind);
        return std::vector<std::string>{std::string(spec.proposedName),
                                        std::string(spec.identifier)};
    };
    auto launchAgents = package(tools::PackageKind::LaunchAgent);
    for (auto& name : package(tools::PackageKind::HeadlessLaunchAgent)) {
        launchAgents.push_back(std::move(name));
    }
    const std::vector<std::vector<std::string>> steps{
        {std::string(tools::pppcProfile(tools::PppcProfileKind::Full).proposedName)},
        package(tools::PackageKind::Settings),
        {},
        launchAgents,
    };
    const auto rows =
        readmeTableRows("| step | what | where in the Settings window | what it puts on the Mac |");
    ASSERT_EQ(rows.size(), steps.size());
    for (std::size_t step = 0; step < steps.size(); ++step) {
        std::set<std::string> named;
        for (const auto& cell : rows[step]) {
            const auto texts = backquoted(cell);
            named.insert(texts.begin(), texts.end());
        }
        for (const auto& name : steps[step]) {
            EXPECT_TRUE(named.contains(name)) << "step " << step + 1 << ": " << name;
        }
    }
    const auto section = readmeSection("### Installing it on a Mac");
    const auto& notifications = tools::pppcProfile(tools::PppcProfileKind::NotificationsOnly);
    for (const auto name : {notifications.resource, notifications.proposedName}) {
        EXPECT_NE(section.find("`" + std::string(name) + "`"), std::string::npos) << name;
    }
}

// The Nudge section names the file the code writes Nudge's configuration to.
TEST(NudgeReadme, TheConfigurationIsWhereTheCodeWritesIt) {
    EXPECT_NE(readmeSection("### Nudge")
                  .find("`~" + std::string(settings::nudgeConfigurationInHome) + "`"),
              std::string::npos);
}

} // namespace
} // namespace veltrane::testing
