#include "testkit/ReadmeTables.hpp"
#include "testkit/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace veltrane::testing {
namespace {

// What the README says the uninstaller removes, each file by its name, is named in its script.
TEST(UninstallerReadme, EveryFileTheTableNamesIsOneTheScriptRemoves) {
    const auto script = readText(VELTRANE_UNINSTALLER_SOURCE);
    const auto rows = readmeTableRows("| what | where |");
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 2u);
        for (const auto& path : backquoted(row[1])) {
            const auto name = path.substr(path.rfind('/') + 1);
            EXPECT_NE(script.find(name), std::string::npos) << path;
        }
    }
}

} // namespace
} // namespace veltrane::testing
