#include "tools/MdmScriptsExport.hpp"

#include "BundleArchives.hpp"
#include "ToolFixture.hpp"
#include "tools/ExportAlerts.hpp"

#include <gtest/gtest.h>

namespace veltrane::tools {

using settings_window::Alert;
using settings_window::AlertStyle;
using settings_window::FilePanel;
namespace {

using testing::MacWithStandIns;
using testing::modeOf;

const std::string chosen = "/Users/alice/Desktop";
const std::string exported = chosen + "/Veltrane MDM Scripts";

class MdmScriptsExportTest : public testing::ToolFixture<MdmScriptsExport> {
protected:
    MdmScriptsExportTest() { std::filesystem::create_directories(mac.onHost(chosen)); }
};

TEST_F(MdmScriptsExportTest, ExtractsTheBundlesScriptsOverAnEarlierExportKeepingExecuteBits) {
    const auto script = mac.onHost(exported + "/Scripts/Veltrane Check for Updates.sh");
    for (int time = 0; time < 2; ++time) {
        prompts.choices = {chosen};
        actions.exportMDMScripts();
        host.settle();
        ASSERT_EQ(prompts.alerts().back(), exportSuccessAlert(exported));
        testing::writeFile(script, "edited since");
    }
    prompts.choices = {chosen};
    actions.exportMDMScripts();
    host.settle();
    EXPECT_NE(testing::readText(script), "edited since");
    EXPECT_EQ(modeOf(script), 0755u);
    EXPECT_EQ(modeOf(mac.onHost(exported + "/Extension Attributes/Veltrane Update Status.sh")),
              0755u);
    EXPECT_EQ(modeOf(mac.onHost(exported + "/README.txt")), 0644u);
    EXPECT_TRUE(mac.logged("✅ MDM Scripts exported to " + exported));
    EXPECT_EQ(prompts.panels.back(),
              (FilePanel{"Choose Export Location",
                         "Choose a folder to export the Veltrane MDM Scripts folder into:",
                         "Save Here", "", true}));
    EXPECT_TRUE(mac.calls().empty()) << "no unzip, no command line holding the password";
}

TEST_F(MdmScriptsExportTest, ReportsAnArchiveThatDoesNotOpenWithUnzipsExitCode) {
    testing::replaceBundleArchive(mac, "Veltrane MDM Scripts.zip",
                                  {{"Veltrane MDM Scripts/a.sh", "x", 0755}}, "another password");
    prompts.choices = {chosen};
    actions.exportMDMScripts();
    host.settle();
    EXPECT_EQ(prompts.alerts(),
              (std::vector<Alert>{
                  {AlertStyle::Critical, "Export Failed",
                   "The MDM Scripts archive could not be extracted (unzip exit code 82)."}}));
    EXPECT_EQ(mac.log.entries(), std::vector<std::string>{"❌ unzip exited with status 82"});
    const auto password = testing::bundlePassword(mac);
    ASSERT_FALSE(password.empty());
    for (const auto& line : mac.log.entries()) {
        EXPECT_EQ(line.find(password), std::string::npos);
    }
}

TEST_F(MdmScriptsExportTest, AMissingArchiveOrACancelledPanelDoesNothingMore) {
    actions.exportMDMScripts(); // cancelled
    EXPECT_TRUE(prompts.alerts().empty());
    EXPECT_FALSE(std::filesystem::exists(mac.onHost(exported)));

    std::filesystem::remove(mac.onHost(testing::resources + "/Veltrane MDM Scripts.zip"));
    actions.exportMDMScripts();
    EXPECT_EQ(prompts.panels.size(), 1u);
    EXPECT_EQ(prompts.alerts(),
              (std::vector<Alert>{{AlertStyle::Critical, "Scripts Archive Not Found",
                                   "\"Veltrane MDM Scripts.zip\" could not be located in the app "
                                   "bundle's Resources folder."}}));
    EXPECT_TRUE(mac.logged("❌ Veltrane MDM Scripts.zip not found in app bundle Resources"));
}

} // namespace
} // namespace veltrane::tools
