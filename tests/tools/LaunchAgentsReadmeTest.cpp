#include "agent/LaunchAgentTexts.hpp"
#include "engine/NudgeHandOver.hpp"
#include "plist/Codec.hpp"
#include "settings/ResourcePaths.hpp"
#include "testkit/ReadmeTables.hpp"
#include "tools/PackageKinds.hpp"

#include <gtest/gtest.h>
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
    const auto standard = labelOf(agent::standardLaunchAgentPlistXML("/Veltrane"));
    const auto nudgeAgent = engine::nudgeLaunchAgent("/Nudge", "file:///config.json", 900);
    const auto& nudge = *nudgeAgent.at("Label").as<std::string>();
    const std::vector<LabelAndFile> code{
        {standard, installedBy(tools::PackageKind::LaunchAgent)},
        {standard, "~" + std::string(agent::systemLaunchAgentPath)},
        {labelOf(agent::headlessLaunchAgentPlistXML("/Veltrane", 9, 0)),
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

} // namespace
} // namespace veltrane::testing
